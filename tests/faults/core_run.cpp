#include "core_run.h"

#include "run/entry.h"

void core_lay_movie(const std::vector<Frame>& frames, uint8_t pad_byte)
{
    fake_reset();
    fake_disc_lay(CORE_BLOCK, make_stream(frames), pad_byte);
}

int core_run(std::vector<std::string> args)
{
    args.insert(args.begin(), "tammix");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(&arg[0]);
    }
    argv.push_back(nullptr);
    try {
        return tammix_main(static_cast<int>(args.size()), argv.data());
    } catch (const ExitCalled& e) {
        return e.status;
    }
}

std::vector<std::string> core_file_names()
{
    std::vector<std::string> names;
    for (const auto& file : fake.files) {
        names.push_back(file.first);
    }
    return names;
}
