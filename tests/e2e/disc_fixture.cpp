#include "disc_fixture.h"

#include <gtest/gtest.h>
#include <stdio.h>

std::vector<MadeMovie> make_disc(const TempFolder& folder, const std::string& name,
                                 const std::vector<std::string>& options)
{
    std::vector<std::string> argv = {MKDISC_BIN};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("--stream-out=" + (folder / "stream"));
    argv.push_back(folder / name);
    ProcessResult made = run_process(argv, folder.path());
    EXPECT_EQ(made.status, 0) << made.err;
    std::vector<MadeMovie> movies;
    size_t at = 0;
    while (at < made.out.size()) {
        size_t end = made.out.find('\n', at);
        std::string line = made.out.substr(at, end - at);
        at = end == std::string::npos ? made.out.size() : end + 1;
        MadeMovie movie;
        if (sscanf(line.c_str(), "block=%d frames=%d", &movie.block, &movie.frames) != 2) {
            continue;
        }
        std::string stream_path = folder / ("stream" + std::to_string(movies.size() + 1) + ".bin");
        movie.content = parse_stream(read_file(stream_path), static_cast<size_t>(movie.frames));
        remove(stream_path.c_str());
        movies.push_back(movie);
    }
    EXPECT_FALSE(movies.empty()) << made.out;
    return movies;
}

ProcessResult run_tammix(const TempFolder& folder, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {TAMMIX_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv, folder.path());
}

std::string success_lines(const MadeMovie& movie, bool fps_estimated)
{
    std::string lines = std::to_string(movie.block) + "\nCD-ROM analyzing & extracting...\n";
    lines += "RAINBOW block number=" + std::to_string(count_segments(movie.content[0].video)) + "\n";
    if (fps_estimated) {
        lines += "FPS=" + std::to_string(expected_fps(static_cast<int>(movie.content[0].audio.size()))) + "\n";
    }
    return lines + "MIX file making...\nCompleted.\n";
}
