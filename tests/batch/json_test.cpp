// SPDX-License-Identifier: GPL-3.0-or-later
// --scan --json and --convert-all --json: one JSON object on standard
// output, read by the strict parser of the inspector's tests and by
// Python's json module; its facts are those of the text table.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch_fixture.h"
#include "json_check.h"

namespace {

// Looks the key up in the object. An absent key is a recorded failure, not a stop, and yields a
// shared default value, so nested calls such as member(member(o, "a"), "b") still have something
// to read. Otherwise the reference points into the object, which must outlive it and not be
// reassigned meanwhile.
const JsonValue& member(const JsonValue& object, const std::string& key)
{
    // Static, since a reference to it is handed out and must stay valid after the return.
    static const JsonValue missing;
    auto found = object.members.find(key);
    if (found == object.members.end()) {
        ADD_FAILURE() << "no member " << key;
        return missing;
    }
    return found->second;
}

// Reads a whole number: std::stol stops at a decimal point, so 7.5 would give 7. A value of
// another type is a failure and gives -1, so the caller's comparison still runs.
long number(const JsonValue& object, const std::string& key)
{
    const JsonValue& value = member(object, key);
    EXPECT_EQ(value.type, JsonValue::NUMBER) << key;
    return value.type == JsonValue::NUMBER ? std::stol(value.text) : -1;
}

// An item that is no string fails the test but keeps its place in the result, so the positions of
// the others still match in the caller's comparison.
std::vector<std::string> strings(const JsonValue& array)
{
    std::vector<std::string> items;
    for (const JsonValue& item : array.items) {
        EXPECT_EQ(item.type, JsonValue::STRING);
        items.push_back(item.text);
    }
    return items;
}

// The output parses as one JSON object, by both parsers.
JsonValue parsed(const TempFolder& folder, const std::string& out)
{
    JsonValue value;
    std::string error;
    EXPECT_TRUE(parse_json(out, value, error)) << error << "\n" << out;
    EXPECT_EQ(value.type, JsonValue::OBJECT);
    // Without Python the test fails instead of quietly dropping the second check; the first
    // parser's value is still returned for the caller's other checks.
    if (std::string(PYTHON3_BIN).empty()) {
        ADD_FAILURE() << "python3 was not found when the tests were configured";
        return value;
    }
    // Counts over all calls, so a test that parses several outputs into one folder gets
    // output1.json, output2.json and so on, none written over another.
    static int outputs = 0;
    std::string path = folder / ("output" + std::to_string(++outputs) + ".json");
    write_file(path, std::vector<unsigned char>(out.begin(), out.end()));
    // The path goes as an argument and not into the Python code, so it needs no quoting there.
    // Text that is not valid UTF-8 or JSON, or whose top value is no object, raises an exception,
    // and Python then ends with a nonzero status.
    ProcessResult python =
        run_process({PYTHON3_BIN, "-c",
                     "import json,sys; v=json.load(open(sys.argv[1], encoding='utf-8')); assert type(v) is dict", path},
                    folder.path());
    EXPECT_EQ(python.status, 0) << python.err << "\n" << out;
    return value;
}

// The candidates of the object against the rows of the text table.
void expect_candidates_as_table(const JsonValue& object, const std::vector<Listed>& rows)
{
    const JsonValue& candidates = member(object, "candidates");
    // A failed ASSERT leaves only this helper, not the test that called it; callers that index the
    // candidates afterwards must guard the size themselves.
    ASSERT_EQ(candidates.items.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const JsonValue& c = candidates.items[i];
        EXPECT_EQ(number(c, "block"), rows[i].block);
        EXPECT_EQ(number(c, "frames"), rows[i].frames);
        // Files are numbered from 1 in the order of the table: index 0 is MOVIE1.MIX.
        EXPECT_EQ(member(c, "file").text, "MOVIE" + std::to_string(i + 1) + ".MIX");
        // The object holds the command as a list of arguments, the table as a shell line;
        // splitting the line by the shell's rules must give the same arguments.
        EXPECT_EQ(strings(member(c, "command")), shell_words(rows[i].command));
    }
}

// Scans one disc twice, as text and as JSON, so the table is the reference for the object. The
// four movies differ in sound and size, to reach the null members and the notes as well.
TEST(Json, ScanFactsAreThoseOfTheTable)
{
    TempFolder folder;
    BatchDisc disc = make_batch_disc(folder, {"--data-sectors=3000", "--decoys=10", "--movie=at=0,frames=40",
                                              "--movie=frames=30,stereo", "--movie=at=1500,frames=12,audio=0",
                                              "--movie=at=2500,frames=20,video=1300-30000,audio=4208"});
    // The apostrophe, the spaces and the dollar sign all need quoting in a shell line, so the
    // comparison of commands fails if either form handles them wrongly.
    std::string name = "it's a $disc.cue";
    ASSERT_EQ(rename((folder / "disc.cue").c_str(), (folder / name).c_str()), 0);
    disc.image = name;
    ProcessResult text = run_in_batch(disc, {"--scan"});
    ProcessResult json = run_in_batch(disc, {"--scan", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.err, "");
    std::vector<Listed> rows = table_rows(text.out);
    ASSERT_EQ(rows.size(), 4u) << text.out;
    JsonValue object = parsed(folder, json.out);
    EXPECT_EQ(json.out.rfind("{\"format_version\":1,", 0), 0u) << json.out;  // first, so a reader checks it first
    EXPECT_EQ(member(object, "source").text, "../" + name);
    EXPECT_EQ(member(object, "source_readable").type, JsonValue::BOOLEAN);
    EXPECT_TRUE(member(object, "source_readable").boolean);
    // The member must be present and null; leaving it out would fail in member().
    EXPECT_EQ(member(object, "read_error_sector").type, JsonValue::NUL);
    EXPECT_EQ(number(object, "min_frames"), 8);
    expect_candidates_as_table(object, rows);

    const JsonValue& candidates = member(object, "candidates");
    ASSERT_EQ(candidates.items.size(), 4u);
    // Movie 2 might be stereo, movie 3 has no sound: each has its note.
    const JsonValue& stereo = candidates.items[1];
    EXPECT_TRUE(member(stereo, "stereo_possible").boolean);
    EXPECT_EQ(member(stereo, "channels").text, "unknown");  // the maker's test tone is too short to tell
    ASSERT_EQ(member(stereo, "notes").items.size(), 1u);
    // The newlines on both sides require the note to be whole lines of the text output, not a part
    // of a longer one.
    EXPECT_NE(text.out.find("\n" + member(stereo, "notes").items[0].text + "\n"), std::string::npos);
    // At two samples a byte, 1,052 bytes are 2,104 samples, the figure behind the rate checked
    // below.
    EXPECT_EQ(number(member(stereo, "audio_bytes"), "min"), 1052);
    // The rate of the command, which proposes mono: 1,052 bytes a frame
    // last 1/7.48 s at the chip's 15,734 Hz; the note's stereo command
    // gives the converter's estimate, 15.
    EXPECT_EQ(number(stereo, "fps"), 7);
    const JsonValue& silent = candidates.items[2];
    // With no sound there is nothing to take a rate or a channel count from, so both are null and
    // not 0; number() would report a null as a failure, hence the check of the type.
    EXPECT_EQ(member(silent, "fps").type, JsonValue::NUL);
    EXPECT_EQ(member(silent, "channels").type, JsonValue::NUL);
    EXPECT_EQ(number(silent, "first_audio_bytes"), 0);
    EXPECT_EQ(member(silent, "notes").items.size(), 1u);
    const JsonValue& large = candidates.items[3];
    // The disc was asked for a range of video sizes, so the largest is only bounded; the audio
    // size was fixed, so it must match exactly.
    EXPECT_LE(number(member(large, "video_bytes"), "max"), 30000);
    EXPECT_EQ(number(member(large, "audio_bytes"), "max"), 4208);
    // A scan writes nothing where it runs. The copies that parsed() makes do not count here, as
    // they go into the folder above.
    EXPECT_TRUE(list_folder(disc.batch).empty());
}

// Two movies are converted and the third is skipped, so one object shows both kinds of outcome
// along with the totals.
TEST(Json, ConvertAllGivesEachMoviesOutcome)
{
    TempFolder folder;
    BatchDisc disc = make_batch_disc(folder, {"--data-sectors=1500", "--movie=at=10,frames=20",
                                              "--movie=frames=15,stereo", "--movie=at=900,frames=40,audio=263"});
    ProcessResult text = run_in_batch(disc, {"--scan"});
    std::vector<Listed> rows = table_rows(text.out);
    ASSERT_EQ(rows.size(), 3u) << text.out;
    // Any file under the name is in the way when --force is not given, so one byte is enough to
    // have movie 3 skipped.
    write_file(disc.batch + "/MOVIE3.MIX", {'k'});

    ProcessResult json = run_in_batch(disc, {"--convert-all", "--json"});
    // The skipped movie alone makes the status 1, as the failed count below is 0.
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.err, "");
    JsonValue object = parsed(folder, json.out);
    expect_candidates_as_table(object, rows);
    const char* results[] = {"completed", "completed", "skipped"};
    const JsonValue& candidates = member(object, "candidates");
    for (size_t i = 0; i < candidates.items.size() && i < 3; ++i) {
        const JsonValue& outcome = member(candidates.items[i], "outcome");
        EXPECT_EQ(member(outcome, "result").text, results[i]);
        if (i < 2) {
            EXPECT_EQ(member(outcome, "line").text, "Completed.");
            EXPECT_EQ(number(outcome, "exit_status"), 0);
        } else {
            // No conversion ran for the skipped movie, so there is no status to give.
            EXPECT_EQ(member(outcome, "exit_status").type, JsonValue::NUL);
        }
    }
    EXPECT_EQ(number(object, "converted"), 2);
    EXPECT_EQ(number(object, "failed"), 0);
    EXPECT_EQ(number(object, "skipped"), 1);
    // Makes the files to compare with by running the commands of the table. Row 3 is left out,
    // since its file in the batch's folder is still the single byte written above.
    run_printed_commands(disc, {rows[0], rows[1]});
    expect_same_file(disc, "MOVIE1.MIX");
    expect_same_file(disc, "MOVIE2.MIX");
}

// A failure's reasons go with its movie; --json-file writes the object
// whole into its file and nothing on standard output; a rerun from the
// disc's record is one object too, without a scan.
TEST(Json, ReasonsWithTheirMovieTheFileWholeAndTheRerun)
{
    TempFolder folder;
    BatchDisc disc = make_batch_disc(folder, {"--movie=frames=20", "--movie=frames=12"});
    // A directory under the movie's name makes its creation fail even with --force, and even for
    // root, whom file permissions would not hold back.
    ASSERT_EQ(mkdir((disc.batch + "/MOVIE2.MIX").c_str(), 0755), 0);
    ProcessResult run = run_in_batch(disc, {"--convert-all", "--force", "--json-file=report.json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("cannot create 'MOVIE2.MIX': Is a directory"), std::string::npos) << run.err;
    JsonValue object = parsed(folder, read_text(disc.batch + "/report.json"));
    const JsonValue& candidates = member(object, "candidates");
    ASSERT_EQ(candidates.items.size(), 2u);
    const JsonValue& failed = member(candidates.items[1], "outcome");
    EXPECT_EQ(member(failed, "result").text, "failed");
    EXPECT_EQ(member(failed, "line").text, "File open error.");
    EXPECT_EQ(strings(member(failed, "messages")),
              std::vector<std::string>{"cannot create 'MOVIE2.MIX': Is a directory"});
    // The movie that went well has the list too, but empty: the other's reason must not end up
    // here.
    EXPECT_TRUE(strings(member(member(candidates.items[0], "outcome"), "messages")).empty());

    // rmdir removes only an empty directory, so this also shows that the failed conversion put
    // nothing into it.
    ASSERT_EQ(rmdir((disc.batch + "/MOVIE2.MIX").c_str()), 0);
    run = run_in_batch(disc, {"--convert-all", "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    // This replaces the object that candidates and failed refer into; they must not be used from
    // here on, so members are looked up afresh.
    object = parsed(folder, run.out);
    EXPECT_EQ(member(object, "scanned").type, JsonValue::BOOLEAN);
    EXPECT_FALSE(member(object, "scanned").boolean);
    // Movie 1 is there from the first run and is counted as verified, not converted again; only
    // movie 2 is left to do.
    EXPECT_EQ(number(object, "verified"), 1);
    EXPECT_EQ(number(object, "converted"), 1);
    EXPECT_EQ(member(member(member(object, "candidates").items[1], "outcome"), "result").text, "completed");

    // Where the file cannot be written, nothing is left under its name.
    run = run_in_batch(disc, {"--scan", "--json-file=missing/report.json"});
    // The folder named in the path does not exist, so the report cannot be created, and that alone
    // makes a scan end with status 1.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the JSON report is not written"), std::string::npos) << run.err;
}

// Names the table cannot show, a source that cannot be read, a disc
// without movies: still one JSON object each.
TEST(Json, AwkwardSources)
{
    TempFolder folder;
    BatchDisc disc = make_batch_disc(folder, {"--data-sectors=300", "--movie=at=50,frames=10"});
    // FF occurs nowhere in valid UTF-8. The dot after it also ends the hex escape; a hex digit
    // there, such as the c of cue, would be taken into it.
    std::string name = "tab\there \xff.cue";
    ASSERT_EQ(rename((folder / "disc.cue").c_str(), (folder / name).c_str()), 0);
    disc.image = name;
    ProcessResult json = run_in_batch(disc, {"--scan", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    JsonValue object = parsed(folder, json.out);
    // The byte that is no UTF-8 becomes U+FFFD; the tab is kept.
    EXPECT_NE(json.out.find("\"../tab\\u0009here \xef\xbf\xbd.cue\""), std::string::npos) << json.out;
    // The movie is found, so the disc was opened by its real bytes; the replacement is made only
    // in the output.
    EXPECT_EQ(member(object, "candidates").items.size(), 1u);

    ProcessResult missing = run_tammix(folder.path(), {"--cdrom=none.cue", "--convert-all", "--json"});
    EXPECT_EQ(missing.status, 1);
    JsonValue none = parsed(folder, missing.out);
    EXPECT_FALSE(member(none, "source_readable").boolean);
    EXPECT_EQ(number(none, "format_version"), 1);
    EXPECT_EQ(member(none, "source").text, "none.cue");

    TempFolder empty_folder;
    BatchDisc empty = make_batch_disc(empty_folder, {"--data-sectors=500", "--decoys=5"});
    ProcessResult nothing = run_in_batch(empty, {"--convert-all", "--json"});
    // Finding no movie is not a failure, unlike the unreadable source above, which gives 1.
    EXPECT_EQ(nothing.status, 0) << nothing.err;
    JsonValue object_empty = parsed(empty_folder, nothing.out);
    EXPECT_TRUE(member(object_empty, "candidates").items.empty());
    EXPECT_TRUE(list_folder(empty.batch).empty());
}

}  // namespace
