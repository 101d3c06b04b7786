// SPDX-License-Identifier: GPL-3.0-or-later
#include "ccd_fixture.h"

#include <gtest/gtest.h>

int32_t make_disc(const TempFolder& folder, const std::string& name, const std::vector<std::string>& options)
{
    MakerOutput made = run_maker(folder, name, options);
    EXPECT_FALSE(made.movies.empty()) << "the maker placed no movie";
    return made.movies.empty() ? -1 : made.movies[0].block;
}
