// SPDX-License-Identifier: GPL-3.0-or-later
#include "corpus_replay.h"

#include <dirent.h>
#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

int replay_corpus(int argc, char** argv, CorpusCheck check)
{
    int checked = 0;
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        DIR* dir = opendir(argv[i]);
        if (dir == nullptr) {
            perror(argv[i]);
            return 1;
        }
        std::vector<std::string> names;
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') {
                names.push_back(entry->d_name);
            }
        }
        closedir(dir);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string path = std::string(argv[i]) + "/" + name;
            std::ifstream in(path, std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::string wrong = check(bytes.data(), bytes.size());
            ++checked;
            if (!wrong.empty()) {
                fprintf(stderr, "%s: %s\n", path.c_str(), wrong.c_str());
                ++failures;
            }
        }
    }
    printf("%d inputs checked, %d failed\n", checked, failures);
    return failures == 0 && checked > 0 ? 0 : 1;
}
