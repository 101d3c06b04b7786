// SPDX-License-Identifier: GPL-3.0-or-later
// TAMMIX.COM under DOSBox, whose MSCDEX serves a single-file CUE/BIN image
// from the test-disc maker, against the host program on the same image.
// One DOSBox session runs every case (each DOSBox start costs a second):
// the first before the image is mounted, the rest after. Each case runs in
// a folder of its own, its output redirected to a file and its exit status
// read back through ERRORLEVEL. The host program runs each case in a
// folder of its own too; the two must print the same lines (DOS ends them
// with CR LF), end with the same status and leave the same files.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "maker_output.h"
#include "process.h"

namespace {

struct DosCase {
    std::string folder;  // 8 characters at most, upper case
    std::vector<std::string> dos_args;
    std::vector<std::string> host_args;  // after --cdrom=IMAGE
    bool before_mount;
    int loadfix_kb;  // memory taken away first (0: none, host run)
};

struct Outcome {
    std::string out;                                          // standard output as written
    std::string status;                                       // "0", "1", "2+" (DOS: from ERRORLEVEL)
    std::map<std::string, std::vector<unsigned char>> files;  // left in its folder
};

struct Movie {
    int block;
    int frames;
};

// Everything the tests look at, made once by the first test's set-up.
struct Session {
    bool made = false;
    std::string failure;                   // why the session could not be run
    std::unique_ptr<TempFolder> dos_root;  // mounted as C:
    std::unique_ptr<TempFolder> host_root;
    std::vector<Movie> movies;
    std::vector<DosCase> cases;
    std::map<std::string, Outcome> dos;
    std::map<std::string, Outcome> host;
    std::string dosbox_output;
};

Session session;

std::string upper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

std::string text_of(const std::vector<unsigned char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The host folder goes into DOSBox's configuration and batch file as it
// is, so only plain path characters are let through.
bool plain_path(const std::string& path)
{
    for (char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '_' || c == '-' || c == '.';
        if (!plain) {
            return false;
        }
    }
    return true;
}

std::map<std::string, std::vector<unsigned char>> files_in(const std::string& folder)
{
    std::map<std::string, std::vector<unsigned char>> files;
    for (const std::string& name : list_folder(folder)) {
        files[upper(name)] = read_file(folder + "/" + name);
    }
    return files;
}

std::string status_class(int status)
{
    return status == 0 ? "0" : status == 1 ? "1" : "2+";
}

bool make_disc()
{
    std::vector<std::string> argv = {
        MKDISC_BIN, "--format=cue",
        "--movie=frames=20",         // 1: mono
        "--movie=frames=20,stereo",  // 2: stereo
        // 3: chunks larger than the work buffer, stereo ones of every
        // remainder modulo 4 among them
        "--movie=sizes=40000:33001/65535:65535/100:21846/32767:3/7:0/33000:21845/21844:21847",
        "--movie=frames=32766,video=8-40,audio=4",  // 4: the most frames a run takes
        *session.dos_root / "DISC"};
    ProcessResult made = run_process(argv, session.dos_root->path());
    if (made.status != 0) {
        session.failure = "the test-disc maker failed: " + made.err;
        return false;
    }
    for (const MakerLine& line : parse_maker_output(made.out).movies) {
        session.movies.push_back(Movie{line.block, line.frames});
    }
    if (session.movies.size() != 4) {
        session.failure = "the test-disc maker printed: " + made.out;
        return false;
    }
    return true;
}

Outcome run_host(const DosCase& c)
{
    std::string folder = *session.host_root / c.folder;
    mkdir(folder.c_str(), 0755);
    std::vector<std::string> argv = {TAMMIX_BIN, "--cdrom=" + (*session.dos_root / "DISC.cue")};
    argv.insert(argv.end(), c.host_args.begin(), c.host_args.end());
    ProcessResult result = run_process(argv, folder);
    return Outcome{result.out, status_class(result.status), files_in(folder)};
}

// The lead-out sector as the disc line of a host run prints it.
int leadout_of(const std::string& out)
{
    size_t at = out.find("total=");
    return at == std::string::npos ? -1 : atoi(out.c_str() + at + 6);
}

void add_cases()
{
    auto n = [](int value) { return std::to_string(value); };
    const Movie& mono = session.movies[0];
    const Movie& stereo = session.movies[1];
    const Movie& big = session.movies[2];
    const Movie& many = session.movies[3];
    auto same = [&](const std::string& folder, const std::vector<std::string>& args) {
        session.cases.push_back(DosCase{folder, args, args, false, 0});
    };
    session.cases.push_back(DosCase{"NOCD", {"OUT.MIX", n(mono.block), n(mono.frames)}, {}, true, 0});
    same("USAGE0", {});
    same("USAGE2", {"OUT.MIX", n(mono.block)});
    same("MONO", {"OUT.MIX", n(mono.block), n(mono.frames)});
    same("MONOFPS", {"OUT.MIX", n(mono.block), n(mono.frames), "12"});
    same("STEREO", {"OUT.MIX", n(stereo.block), n(stereo.frames), "15", "11"});
    same("BIG", {"OUT.MIX", n(big.block), n(big.frames), "10", "11"});
    same("BIGMONO", {"OUT.MIX", n(big.block), n(big.frames)});
    same("MANY", {"OUT.MIX", n(many.block), n(many.frames)});
    same("TOOMANY", {"OUT.MIX", n(many.block), "32767"});
    session.cases.push_back(DosCase{"NODIR",
                                    {"NODIR\\OUT.MIX", n(mono.block), n(mono.frames)},
                                    {"NODIR/OUT.MIX", n(mono.block), n(mono.frames)},
                                    false,
                                    0});
    // DOS names are case-insensitive: these name the temporary files.
    session.cases.push_back(DosCase{"TMPNAME",
                                    {"dct_data.tmp", n(mono.block), n(mono.frames)},
                                    {"DCT_DATA.TMP", n(mono.block), n(mono.frames)},
                                    false,
                                    0});
    session.cases.push_back(DosCase{"DOTNAME",
                                    {".\\adpcmdat.tmp", n(mono.block), n(mono.frames)},
                                    {"./ADPCMDAT.TMP", n(mono.block), n(mono.frames)},
                                    false,
                                    0});
    // DOSBox leaves about 630 KB of conventional memory free. LOADFIX
    // takes the given amount away before it starts the program: with 480
    // KB gone the program starts but DOS refuses the second size table (64
    // KB each for 32,766 frames); with 590 KB gone the start-up cannot get
    // the memory for the program's data and stack.
    std::vector<std::string> tables_args = {"OUT.MIX", n(many.block), n(many.frames)};
    session.cases.push_back(DosCase{"NOTABLES", tables_args, {}, false, 480});
    session.cases.push_back(DosCase{"NOROOM", tables_args, {}, false, 590});
}

// Two sectors before the lead-out, a stream of 32,766 frames needs far
// more than the sectors that are left.
bool add_past_leadout_case()
{
    int leadout = leadout_of(session.host["MONO"].out);
    if (leadout < 2) {
        session.failure = "no lead-out in the host's lines:\n" + session.host["MONO"].out;
        return false;
    }
    std::vector<std::string> args = {"OUT.MIX", std::to_string(leadout - 2), "32766"};
    session.cases.push_back(DosCase{"PASTEND", args, args, false, 0});
    session.host["PASTEND"] = run_host(session.cases.back());
    return true;
}

std::string batch_file(const std::string& image)
{
    std::string bat = "@ECHO OFF\r\n";
    bool mounted = false;
    for (size_t i = 0; i < session.cases.size(); ++i) {
        const DosCase& c = session.cases[i];
        if (!c.before_mount && !mounted) {
            bat += "IMGMOUNT D " + image + " -t cdrom\r\n";
            mounted = true;
        }
        std::string log = "C:\\LOG\\" + c.folder;
        std::string label = "L" + std::to_string(i);
        bat += "CD \\" + c.folder + "\r\n";
        if (c.loadfix_kb != 0) {
            bat += "LOADFIX -" + std::to_string(c.loadfix_kb) + " ";
        }
        bat += "C:\\TAMMIX.COM";
        for (const std::string& a : c.dos_args) {
            bat += " " + a;
        }
        bat += " > " + log + ".TXT\r\n";
        bat += "IF ERRORLEVEL 2 GOTO " + label + "B\r\n";
        bat += "IF ERRORLEVEL 1 GOTO " + label + "A\r\n";
        bat += "ECHO RC 0 > " + log + ".RC\r\nGOTO " + label + "E\r\n";
        bat += ":" + label + "A\r\nECHO RC 1 > " + log + ".RC\r\nGOTO " + label + "E\r\n";
        bat += ":" + label + "B\r\nECHO RC 2+ > " + log + ".RC\r\n";
        bat += ":" + label + "E\r\n";
    }
    return bat;
}

std::string configuration(const std::string& root)
{
    return "[sdl]\noutput=surface\n"
           "[cpu]\ncore=dynamic\ncycles=max\n"
           "[mixer]\nnosound=true\n"
           "[speaker]\npcspeaker=false\n"
           "[autoexec]\n"
           "mount c " +
           root +
           "\n"
           "c:\n"
           "call C:\\RUN.BAT\n"
           "exit\n";
}

std::string read_status(const std::string& path)
{
    std::string text = text_of(read_file(path));
    size_t at = text.find("RC ");
    if (at == std::string::npos) {
        return "(no status)";
    }
    std::string status = text.substr(at + 3);
    while (!status.empty() && (status.back() == ' ' || status.back() == '\r' || status.back() == '\n')) {
        status.pop_back();
    }
    return status;
}

bool run_dosbox()
{
    const std::string root = session.dos_root->path();
    mkdir((root + "/LOG").c_str(), 0755);
    for (const DosCase& c : session.cases) {
        mkdir((root + "/" + c.folder).c_str(), 0755);
    }
    std::string bat = batch_file(root + "/DISC.cue");
    std::string conf = configuration(root);
    write_file(root + "/RUN.BAT", std::vector<unsigned char>(bat.begin(), bat.end()));
    write_file(*session.host_root / "dosbox.conf", std::vector<unsigned char>(conf.begin(), conf.end()));
    std::vector<unsigned char> program = read_file(TAMMIX_COM);
    if (program.empty()) {
        session.failure = std::string("cannot read ") + TAMMIX_COM;
        return false;
    }
    write_file(root + "/TAMMIX.COM", program);

    // Headless, and with a home of its own for what DOSBox keeps there.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("HOME", session.host_root->path().c_str(), 1);
    ProcessResult ran =
        run_process({"timeout", "-k", "10", "600", DOSBOX_BIN, "-conf", *session.host_root / "dosbox.conf", "-exit"},
                    session.host_root->path());
    session.dosbox_output = ran.out + ran.err;
    if (ran.status != 0) {
        session.failure = "DOSBox ended with status " + std::to_string(ran.status) + ":\n" + session.dosbox_output;
        return false;
    }
    for (const DosCase& c : session.cases) {
        Outcome& o = session.dos[c.folder];
        o.out = text_of(read_file(root + "/LOG/" + c.folder + ".TXT"));
        o.status = read_status(root + "/LOG/" + c.folder + ".RC");
        o.files = files_in(root + "/" + c.folder);
    }
    return true;
}

void make_session()
{
    session.made = true;
    session.dos_root = std::make_unique<TempFolder>();
    session.host_root = std::make_unique<TempFolder>();
    if (!plain_path(session.dos_root->path())) {
        session.failure = "the temporary folder " + session.dos_root->path() +
                          " holds characters that DOSBox's mount cannot take; set TMPDIR";
        return;
    }
    if (!make_disc()) {
        return;
    }
    add_cases();
    for (const DosCase& c : session.cases) {
        if (!c.before_mount && c.loadfix_kb == 0) {
            session.host[c.folder] = run_host(c);
        }
    }
    if (add_past_leadout_case()) {
        run_dosbox();
    }
}

class Dosbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string(DOSBOX_BIN).empty()) {
            GTEST_SKIP() << "dosbox is not installed (Debian package dosbox)";
        }
        if (!session.made) {
            make_session();
        }
        ASSERT_EQ(session.failure, "");
    }

    void TearDown() override { any_failed = any_failed || HasFailure(); }

    // After a failure both folders stay, for a look at what DOSBox left.
    static void TearDownTestSuite()
    {
        if (any_failed && session.dos_root != nullptr) {
            printf("DOSBox's C: drive kept in %s, the host runs in %s\n", session.dos_root->path().c_str(),
                   session.host_root->path().c_str());
            session.dos_root.release();
            session.host_root.release();
        }
    }

    static bool any_failed;

    // DOS lines end with CR LF; the text with LF alone.
    static std::string dos_text(const std::string& out)
    {
        std::string text;
        for (size_t i = 0; i < out.size(); ++i) {
            if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n') {
                text += '\n';
                ++i;
                continue;
            }
            EXPECT_NE(out[i], '\n') << "a line end without CR in:\n" << out;
            text += out[i];
        }
        return text;
    }

    static std::string last_line(std::string text)
    {
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        size_t start = text.rfind('\n');
        return start == std::string::npos ? text : text.substr(start + 1);
    }

    // The DOS run of a case against the host's: lines, status, files left
    // (with same_files).
    static void expect_as_host(const std::string& folder, const std::string& status, const char* last,
                               bool same_files = true)
    {
        SCOPED_TRACE(folder);
        const Outcome& dos = session.dos[folder];
        const Outcome& host = session.host[folder];
        std::string text = dos_text(dos.out);
        EXPECT_EQ(text, host.out);
        EXPECT_EQ(dos.status, host.status);
        EXPECT_EQ(dos.status, status);
        if (last != nullptr) {
            EXPECT_EQ(last_line(text), last);
        }
        if (!same_files) {
            return;
        }
        std::vector<std::string> dos_names;
        std::vector<std::string> host_names;
        for (const auto& file : dos.files) {
            dos_names.push_back(file.first);
        }
        for (const auto& file : host.files) {
            host_names.push_back(file.first);
        }
        ASSERT_EQ(dos_names, host_names);
        for (const auto& file : dos.files) {
            EXPECT_TRUE(file.second == host.files.at(file.first)) << file.first << " differs";
        }
    }
};

bool Dosbox::any_failed = false;

TEST_F(Dosbox, WithoutAnImageThereIsNoMscdex)
{
    const Outcome& o = session.dos["NOCD"];
    EXPECT_EQ(o.out, "MSCDEX is not installed.\r\n");
    EXPECT_EQ(o.status, "1");
    EXPECT_TRUE(o.files.empty());
}

TEST_F(Dosbox, FewerThanThreeArgumentsPrintTheUsage)
{
    for (const char* folder : {"USAGE0", "USAGE2"}) {
        expect_as_host(folder, "1", "                9: 3945, 10: 7890, 11: 15780, 12: 31560 (Stereo)");
        EXPECT_EQ(std::count(session.dos[folder].out.begin(), session.dos[folder].out.end(), '\n'), 5);
        EXPECT_TRUE(session.dos[folder].files.empty());
    }
}

TEST_F(Dosbox, ConversionsGiveTheHostsMixFile)
{
    for (const char* folder : {"MONO", "MONOFPS", "STEREO", "BIG", "BIGMONO", "MANY"}) {
        expect_as_host(folder, "0", "Completed.");
        EXPECT_EQ(session.dos[folder].files.count("OUT.MIX"), 1u) << folder;
    }
}

TEST_F(Dosbox, FailuresAsOnTheHost)
{
    expect_as_host("TOOMANY", "1", "Out of memory.");
    // The DOS program keeps the working files, with the chunks read; the
    // host took them into its new MIX file, and deleted it unfinished.
    expect_as_host("PASTEND", "1", "Read error.", false);
    EXPECT_EQ(session.dos["PASTEND"].files.size(), 2u);
    EXPECT_EQ(session.dos["PASTEND"].files.count("DCT_DATA.TMP"), 1u);
    EXPECT_TRUE(session.host["PASTEND"].files.empty());
    // Phase 5: the temporary files stay, complete.
    expect_as_host("NODIR", "1", "File open error.");
    EXPECT_EQ(session.dos["NODIR"].files.size(), 2u);
    // Refused before anything is written.
    expect_as_host("TMPNAME", "1", nullptr);
    expect_as_host("DOTNAME", "1", nullptr);
    EXPECT_TRUE(session.dos["TMPNAME"].files.empty());
    EXPECT_TRUE(session.dos["DOTNAME"].files.empty());
}

// The program's lines of a run under LOADFIX, whose own lines ("... kb
// allocated.", "... kb freed.") share the output file. LOADFIX's exit status
// is its own, and it hands the program its last argument twice, so only
// the lines and the files left are checked.
std::string without_loadfix_lines(const std::string& text)
{
    std::string kept;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        if (line.find(" kb allocated.") == std::string::npos && line.find(" kb freed.") == std::string::npos) {
            kept += line;
        }
        at = end;
    }
    return kept;
}

TEST_F(Dosbox, OutOfMemoryWhenDosRefuses)
{
    const std::string& mono = session.host["MONO"].out;
    std::string disc_line = mono.substr(0, mono.find('\n') + 1);
    const Outcome& tables = session.dos["NOTABLES"];
    EXPECT_EQ(without_loadfix_lines(dos_text(tables.out)),
              disc_line + std::to_string(session.movies[3].block) + "\nOut of memory.\n");
    // The temporary files were created, and nothing was written to them.
    std::map<std::string, std::vector<unsigned char>> empty_temps = {{"ADPCMDAT.TMP", {}}, {"DCT_DATA.TMP", {}}};
    EXPECT_TRUE(tables.files == empty_temps);

    const Outcome& room = session.dos["NOROOM"];
    EXPECT_EQ(without_loadfix_lines(dos_text(room.out)), "Out of memory.\n");
    EXPECT_TRUE(room.files.empty());
}

}  // namespace
