// SPDX-License-Identifier: GPL-3.0-or-later
#include "tammix/batch/batch_output.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "progress/progress_line.h"
#include "tammix/batch/movie_run.h"
#include "tammix/batch/whole_file.h"

// Carries a batch's words to standard output and standard error, and turns one movie's run into an
// outcome that can be printed. JSON goes out at once unless batch_json_into has named a file; then
// the texts gather in json_text and batch_json_close writes them at the end, so the file must be
// named before the first text. Results of writing are handed back, and the caller passes them to
// batch_finish, which makes the exit status of them.
bool batch_put(const std::string& text)
{
    progress_line_clear();
    fputs(text.c_str(), stdout);
    return fflush(stdout) == 0 && !ferror(stdout);
}

namespace {

const char* json_file = nullptr;
std::string json_text;

}  // namespace

bool batch_put_json(const std::string& text)
{
    if (json_file == nullptr) {
        return batch_put(text);
    }
    json_text += text;
    return true;
}

// Only the pointer is kept, so the string must last until batch_json_close has run.
void batch_json_into(const char* file)
{
    json_file = file;
}

int batch_json_close(int status)
{
    std::string why;
    if (json_file != nullptr && !write_whole_file(json_file, json_text, &why)) {
        progress_line_clear();
        fprintf(stderr, "tammix: the JSON report is not written: %s\n", why.c_str());
        return 1;
    }
    return status;
}

void batch_say(const std::string& text)
{
    progress_line_clear();
    fprintf(stderr, "tammix: %s\n", text.c_str());
}

int batch_finish(bool written, int status)
{
    if (!written) {
        fprintf(stderr, "tammix: cannot write to standard output: %s\n", strerror(errno));
        return 1;
    }
    return status;
}

std::string movie_line(const std::vector<std::string>& args, const MovieOutcome& o)
{
    return args[0] + " (block " + args[1] + ", " + args[2] + (args[2] == "1" ? " frame" : " frames") + "): " + o.line +
           "\n";
}

std::string batch_summary(const std::vector<MovieOutcome>& outcomes, const std::string& warning, bool with_record)
{
    size_t counts[MOVIE_RESULT_COUNT] = {};
    for (const MovieOutcome& o : outcomes) {
        ++counts[o.result];
    }
    return std::to_string(counts[MovieOutcome::COMPLETED]) + " of " + std::to_string(outcomes.size()) +
           (outcomes.size() == 1 ? " movie" : " movies") + " converted, " +
           (with_record ? std::to_string(counts[MovieOutcome::VERIFIED]) + " already there and verified, " : "") +
           std::to_string(counts[MovieOutcome::FAILED]) + " failed, " + std::to_string(counts[MovieOutcome::SKIPPED]) +
           " skipped" + (warning.empty() ? ".\n" : "; " + warning + ".\n");
}

MovieOutcome convert_movie(const char* source, const std::vector<std::string>& args, const std::string& label,
                           bool held)
{
    // Nothing is started without the working files; -1 tells that there is no exit status.
    if (!held) {
        return MovieOutcome{MovieOutcome::FAILED, "not converted: the working files are in use.", -1};
    }
    MovieRun run = run_movie(source, args, label);
    // Status 0 counts only when the process exited by itself; one that ended otherwise is failed
    // and carries -1.
    bool completed = run.exited && run.status == 0;
    return MovieOutcome{completed ? MovieOutcome::COMPLETED : MovieOutcome::FAILED, run.last_line,
                        run.exited ? run.status : -1, run.messages};
}

std::vector<std::string> text_lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    // A line feed at the very end opens no further line: "a\n\nb\n" gives "a", "" and "b", and
    // empty text gives none.
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}
