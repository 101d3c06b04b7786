// SPDX-License-Identifier: GPL-3.0-or-later
#include "index/index_page.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "index/html_text.h"

namespace {

// Builds the HTML page for a record's discs and movies and puts it on disk. index_page_write has
// index_page_html make the whole page in memory first, disc by disc and movie by movie, with the
// helpers appending to one string. Names, facts and warnings go through html_escaped on the way
// in, and links through url_path_encoded. The bytes then go to a temporary file, which takes the
// final name only after every write and the close have succeeded.
std::string in_folder(const std::string& folder, const std::string& file)
{
    return folder.empty() ? file : folder + "/" + file;
}

void add_warnings(std::string& out, const std::vector<std::string>& warnings)
{
    if (warnings.empty())
        return;
    out += "<ul class=\"warnings\">\n";
    for (const std::string& w : warnings)
        out += "<li>" + html_escaped(w) + "</li>\n";
    out += "</ul>\n";
}

void add_movie(std::string& out, const IndexDisc& disc, const IndexMovie& movie)
{
    // Joined first and encoded afterwards, which keeps the slash between folder and file as a
    // separator. The result holds no quote, ampersand or angle bracket, so it can stand in an
    // attribute without html_escaped.
    const std::string mix = url_path_encoded(in_folder(disc.folder, movie.mix_file));
    out += "<div class=\"movie\">\n";
    if (!movie.sheet_file.empty()) {
        const std::string sheet = url_path_encoded(in_folder(disc.folder, movie.sheet_file));
        out += "<a href=\"" + sheet + "\"><img src=\"" + sheet + "\" alt=\"" +
               html_escaped("contact sheet of " + movie.mix_file) + "\"></a>\n";
    }
    out += "<div class=\"facts\">\n<h3><a href=\"" + mix + "\">" + html_escaped(movie.mix_file) + "</a></h3>\n<dl>\n";
    const std::string facts[][2] = {
        {"block", std::to_string(movie.block)}, {"frames", std::to_string(movie.frames)},
        {"fps", std::to_string(movie.fps)},     {"sound", movie.sound},
        {"duration", movie.duration},
    };
    for (const auto& fact : facts)
        out += "<dt>" + fact[0] + "</dt><dd>" + html_escaped(fact[1]) + "</dd>\n";
    out += "</dl>\n";
    add_warnings(out, movie.warnings);
    out += "</div>\n</div>\n";
}

const char STYLE[] = "body{font-family:sans-serif;margin:1em 2em;background:#fafafa;color:#111}"
                     ".disc{border-top:1px solid #ccc;margin-top:1.5em}"
                     ".movie{display:flex;gap:1em;align-items:flex-start;margin:1em 0}"
                     ".movie img{max-width:60vw;height:auto;border:1px solid #999}"
                     "dl{display:grid;grid-template-columns:auto auto;gap:0 1em;margin:0}"
                     "dt{font-weight:bold}dd{margin:0}"
                     ".warnings{color:#a00}";

// The folder of path, for the temporary file beside it.
std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // The slash stays on: "out/index.html" gives "out/", and a bare name gives an empty string,
    // which puts the temporary file in the current directory.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string index_page_html(const IndexRecord& record)
{
    const std::string title = html_escaped(record.title);
    std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
                      "</title>\n<style>" + STYLE + "</style>\n</head>\n<body>\n<h1>" + title + "</h1>\n";
    for (const IndexDisc& disc : record.discs) {
        out += "<div class=\"disc\">\n<h2>" + html_escaped(disc.name) + "</h2>\n";
        add_warnings(out, disc.warnings);
        if (disc.movies.empty())
            out += "<p>No movie.</p>\n";
        for (const IndexMovie& movie : disc.movies)
            add_movie(out, disc, movie);
        out += "</div>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

bool index_page_write(const std::string& path, const IndexRecord& record, std::string& why)
{
    const std::string html = index_page_html(record);
    std::string temporary = folder_of(path) + ".index.html.XXXXXX";
    // mkstemp replaces the six X's in place, so temporary holds the file's real name from here on,
    // for rename and unlink.
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0) {
        why = path + ": cannot create: " + strerror(errno);
        return false;
    }
    // mkstemp makes the file for its owner alone; the page is as readable
    // as any file the user makes.
    const mode_t mask = umask(0);
    // The mask can be read only by setting it, so it is put back at once. With a mask of 022 the
    // page gets mode 0644.
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0;
    for (size_t done = 0; ok && done < html.size();) {
        // write may take fewer bytes than it is offered, so each turn offers what is left after
        // done.
        const ssize_t n = write(fd, html.data() + done, html.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    if (!ok)
        why = path + ": cannot write: " + strerror(errno);
    // close can still report a failed write, so the page counts as whole only after it. An earlier
    // reason in why is kept.
    if (close(fd) != 0 && ok) {
        why = path + ": cannot write: " + strerror(errno);
        ok = false;
    }
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        why = path + ": cannot rename the page to its name: " + strerror(errno);
        ok = false;
    }
    // After a failure the temporary name still exists, as rename moved nothing, and an older page
    // at path is untouched.
    if (!ok)
        unlink(temporary.c_str());
    return ok;
}
