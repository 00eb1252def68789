// A run's settings file written from a settings block, as the program stores it: the version
// tag, then the packed block.
#pragma once
#include "engine/settings.h"
#include "tests/support/prog_run.h"
#include "world/block.h"
#include "world/setup.h"
#include <cstdio>
#include <gtest/gtest.h>

inline void WriteSetupFile(ProgRun* run, const SetupBlock& b) {
    FILE* f = fopen(run->DataPath("setup.dat").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    uint8_t tag[VERSION_TAG_SIZE];
    VersionTagMake(5, tag);
    ASSERT_EQ(fwrite(tag, 1, sizeof tag, f), sizeof tag);
    ASSERT_EQ(WriteBlock(&b, sizeof b, f), 0);
    fclose(f);
}
