// SPDX-License-Identifier: GPL-3.0-or-later
// The index page in a real browser (Debian's chromium, headless), opened
// from file:// as a user opens it: the page loads, and every contact sheet
// it shows is there, however odd the names of its folders and files.
#include <unistd.h>

#include <gtest/gtest.h>

#include "index/index_page.h"
#include "process.h"
#include "programs.h"
#include "sheet/png_writer.h"
#include "temp_folder.h"

namespace {

// Names from users' collections: spaces, parentheses, '#', '?', '%', '&',
// quotes, full-width and accented letters.
const char* const DISC_FOLDERS[] = {
    "Game (Japan) (Disc 1)",
    "Tom & Jerry's \"#1\"? 100%",
    "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0 \xEF\xBC\x88\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF "
    "\xEF\xBC\x92\xEF\xBC\x89",
    "Caf\xC3\xA9 <cr\xC3\xA8me>",
};

// A sheet's picture, a plain colour of its own.
void write_sheet(const std::string& path, int width, int height, uint8_t shade)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, shade);
    std::string why;
    ASSERT_TRUE(png_write_rgb(path, rgb.data(), width, height, why)) << why;
}

IndexRecord collection(const TempFolder& top)
{
    IndexRecord record;
    record.title = "Collection & <more>";
    int n = 0;
    for (const char* folder : DISC_FOLDERS) {
        IndexDisc disc;
        disc.name = std::string(folder) + ".cue";
        disc.folder = folder;
        EXPECT_EQ(mkdir((top / folder).c_str(), 0777), 0);
        for (int m = 1; m <= 2; m++) {
            IndexMovie movie;
            movie.mix_file = "MOVIE" + std::to_string(m) + ".MIX";
            movie.sheet_file = m == 1 ? "MOVIE1.PNG" : "Sheet #2 ?%.png";
            movie.block = 20u * m;
            movie.frames = 30;
            movie.fps = 15;
            movie.sound = "mono";
            movie.duration = "0:02.00";
            write_sheet(top / folder + "/" + movie.sheet_file, 100 + n, 60, static_cast<uint8_t>(40 * m + n));
            disc.movies.push_back(movie);
            n++;
        }
        record.discs.push_back(disc);
    }
    return record;
}

// The page with a script added at its end that writes, once everything
// has loaded, how many of its pictures are there. The copy sits beside the
// page, so its links are the page's own.
std::string checking_copy(const std::string& html)
{
    const std::string script = "<script>window.addEventListener('load', function () {"
                               "var shown = 0, all = document.images.length;"
                               "for (var i = 0; i < all; i++) {"
                               "  if (document.images[i].complete && document.images[i].naturalWidth > 0) shown++;"
                               "}"
                               "var p = document.createElement('p'); p.id = 'verdict';"
                               "p.textContent = 'pictures ' + shown + ' of ' + all;"
                               "document.body.appendChild(p);"
                               "});</script>\n";
    std::string out = html;
    out.insert(out.rfind("</body>"), script);
    return out;
}

// The DOM chromium holds once the page (a path from top) has loaded.
std::string loaded_dom(const TempFolder& top, const std::string& page)
{
    const ProcessResult r = run_process({CHROMIUM_BIN, "--headless", "--disable-gpu", "--no-sandbox",
                                         "--user-data-dir=" + top.path() + "/.profile", "--virtual-time-budget=5000",
                                         "--dump-dom", "file://" + top.path() + "/" + page},
                                        top.path());
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

TEST(IndexInBrowser, EveryPictureShowsFromFile)
{
    TempFolder top;
    const IndexRecord record = collection(top);
    std::string why;
    ASSERT_TRUE(index_page_write(top / "index.html", record, why)) << why;
    write_text(top / "check.html", checking_copy(read_text(top / "index.html")));

    const std::string dom = loaded_dom(top, "check.html");
    EXPECT_NE(dom.find("<p id=\"verdict\">pictures 8 of 8</p>"), std::string::npos) << dom;
    // The names read as their files hold them.
    EXPECT_NE(dom.find("<h1>Collection &amp; &lt;more&gt;</h1>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("Caf\xC3\xA9 &lt;cr\xC3\xA8me&gt;.cue"), std::string::npos) << dom;

    // The check itself sees a picture that is missing.
    ASSERT_EQ(unlink((top / DISC_FOLDERS[1] + "/Sheet #2 ?%.png").c_str()), 0);
    const std::string without = loaded_dom(top, "check.html");
    EXPECT_NE(without.find("<p id=\"verdict\">pictures 7 of 8</p>"), std::string::npos) << without;
}

// The page tammix --convert-all --index writes, with the sheets it draws.
TEST(IndexInBrowser, TammixsPageShowsEverySheet)
{
    TempFolder top;
    run_maker(top, "Game (Japan) (Disc 1)",
              {"--format=cue", "--movie=frames=30,content=testcard", "--movie=frames=20,content=testcard"});
    const ProcessResult r = run_tammix(top.path(), {"--cdrom=Game (Japan) (Disc 1).cue", "--convert-all", "--index"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    write_text(top / "check.html", checking_copy(read_text(top / "index.html")));
    const std::string dom = loaded_dom(top, "check.html");
    EXPECT_NE(dom.find("<p id=\"verdict\">pictures 2 of 2</p>"), std::string::npos) << dom;
}

// The one page of a collection (tammix --cdrom=FOLDER --convert-all) at
// the top of its output folder, its sheets in the discs' folders, whose
// names hold spaces, '#', '%' and full-width letters; and the same page
// again from a rerun that scanned nothing.
TEST(IndexInBrowser, ACollectionsPageShowsEverySheet)
{
    TempFolder top;
    ASSERT_EQ(mkdir((top / "games").c_str(), 0777), 0);
    run_maker(top, "games/Game #1 (Disc 1) 100%",
              {"--format=cue", "--movie=frames=20,content=testcard", "--movie=frames=12,content=testcard"});
    run_maker(top, "games/\xEF\xBC\xA6\xEF\xBD\x95\xEF\xBD\x8C\xEF\xBD\x8C \xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0",
              {"--format=iso", "--movie=frames=10,content=testcard"});
    ASSERT_EQ(mkdir((top / "out").c_str(), 0777), 0);
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run == 0 ? "first run" : "rerun");
        const ProcessResult r = run_tammix(top / "out", {"--cdrom=../games", "--convert-all"});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        write_text(top / "out/check.html", checking_copy(read_text(top / "out/index.html")));
        const std::string dom = loaded_dom(top, "out/check.html");
        EXPECT_NE(dom.find("<p id=\"verdict\">pictures 3 of 3</p>"), std::string::npos) << dom;
    }
}

}  // namespace
