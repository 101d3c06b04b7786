// SPDX-License-Identifier: GPL-3.0-or-later
// The index page's text: every name escaped, every link encoded, the page
// written whole under its name or not at all.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "index/html_text.h"
#include "index/index_page.h"
#include "temp_folder.h"

namespace {

TEST(HtmlText, EscapesEveryMarkupCharacter)
{
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"plain", "plain"},
        {"Tom & Jerry", "Tom &amp; Jerry"},
        {"<script>x</script>", "&lt;script&gt;x&lt;/script&gt;"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"it's", "it&#39;s"},
        {"&amp;", "&amp;amp;"},
        {"\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0", "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(html_escaped(c.text), c.escaped) << c.text;
}

TEST(HtmlText, EncodesEveryByteALinkCouldMisread)
{
    const struct {
        const char* path;
        const char* encoded;
    } cases[] = {
        {"Game (Japan) (Disc 1)/MOVIE1.PNG", "Game%20%28Japan%29%20%28Disc%201%29/MOVIE1.PNG"},
        {"a#b?c%d/x.png", "a%23b%3Fc%25d/x.png"},
        {"C:/x", "C%3A/x"},  // never a scheme
        {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"},
        {"\xFF", "%FF"},
        {"a&b\"'<>", "a%26b%22%27%3C%3E"},
        {"-._~09AZaz", "-._~09AZaz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(url_path_encoded(c.path), c.encoded) << c.path;
}

IndexRecord sample_record()
{
    IndexRecord record;
    record.title = "Games & <Demos>";
    IndexDisc disc;
    disc.name = "Ga\"me's <Disc 1>.cue";
    disc.folder = "Game's #1?";
    disc.warnings = {"damaged sectors: 1200 & 1201"};
    IndexMovie movie;
    movie.mix_file = "MOVIE1.MIX";
    movie.sheet_file = "MOVIE1.PNG";
    movie.block = 20;
    movie.frames = 30;
    movie.fps = 15;
    movie.sound = "stereo <guessed>";
    movie.duration = "0:02.00";
    movie.warnings = {"stereo guessed", "the sound lasts 2.5 s and the pictures 2.0 s"};
    disc.movies.push_back(movie);
    record.discs.push_back(disc);
    IndexDisc empty;
    empty.name = "Empty";
    record.discs.push_back(empty);
    return record;
}

TEST(IndexPage, ShowsEveryDiscMovieAndWarningEscaped)
{
    const std::string html = index_page_html(sample_record());
    const char* wanted[] = {
        "<title>Games &amp; &lt;Demos&gt;</title>",
        "<h2>Ga&quot;me&#39;s &lt;Disc 1&gt;.cue</h2>",
        "<li>damaged sectors: 1200 &amp; 1201</li>",
        "<img src=\"Game%27s%20%231%3F/MOVIE1.PNG\"",
        "<a href=\"Game%27s%20%231%3F/MOVIE1.MIX\">MOVIE1.MIX</a>",
        "<dt>block</dt><dd>20</dd>",
        "<dt>frames</dt><dd>30</dd>",
        "<dt>fps</dt><dd>15</dd>",
        "<dt>sound</dt><dd>stereo &lt;guessed&gt;</dd>",
        "<dt>duration</dt><dd>0:02.00</dd>",
        "<li>stereo guessed</li>",
        "<h2>Empty</h2>\n<p>No movie.</p>",
    };
    for (const char* w : wanted)
        EXPECT_NE(html.find(w), std::string::npos) << w << "\n" << html;
    // No user's text reaches the page unescaped.
    EXPECT_EQ(html.find("<Disc"), std::string::npos);
    EXPECT_EQ(html.find("<guessed"), std::string::npos);
}

TEST(IndexPage, AMovieWithoutASheetHasNoPicture)
{
    IndexRecord record = sample_record();
    record.discs[0].movies[0].sheet_file.clear();
    EXPECT_EQ(index_page_html(record).find("<img"), std::string::npos);
}

TEST(IndexPage, IsWrittenWholeUnderItsName)
{
    TempFolder folder;
    const std::string path = folder / "index.html";
    write_text(path, "an older page");
    std::string why;
    ASSERT_TRUE(index_page_write(path, sample_record(), why)) << why;
    EXPECT_EQ(read_text(path), index_page_html(sample_record()));
    EXPECT_EQ(list_folder(folder.path()), std::vector<std::string>{"index.html"});
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IROTH, 0u) << "readable as any file the user makes";
}

TEST(IndexPage, AFailureSaysWhyAndLeavesNothing)
{
    TempFolder folder;
    std::string why;
    // Into a folder that is not there.
    EXPECT_FALSE(index_page_write(folder / "absent/index.html", sample_record(), why));
    EXPECT_EQ(why, folder / "absent/index.html" + ": cannot create: No such file or directory");
    // Over a folder of that name: the rename fails, the temporary goes.
    ASSERT_EQ(mkdir((folder / "index.html").c_str(), 0777), 0);
    write_text(folder / "index.html/keep", "x");
    EXPECT_FALSE(index_page_write(folder / "index.html", sample_record(), why));
    EXPECT_NE(why.find("cannot rename the page to its name: Is a directory"), std::string::npos) << why;
    EXPECT_EQ(list_folder(folder.path()), std::vector<std::string>{"index.html"});
}

}  // namespace
