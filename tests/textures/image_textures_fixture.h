#pragma once
// What the image-texture tests share: a fresh Data/ folder as the working
// directory with the program's window open, and two pictures whose rows are
// not a multiple of 4 bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/bmp_builder.h"
#include "tests/support/gl_window.h"
#include "tests/support/scratch_dir.h"

class ImageTextures : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(scratch_ / "Data");
        ASSERT_EQ(chdir(scratch_.path().c_str()), 0);
        openTestWindow();
    }
    void TearDown() override { ASSERT_EQ(chdir("/"), 0); }  // so that the folder can go
    ScratchDir scratch_;
};

// Widths whose rows are not a multiple of 4 bytes: 15 and 375 bytes a row in
// the record, 16 and 376 in the file.
inline const TestPicture colourPicture = makeTestPicture(5, 3);
inline const TestPicture normalPicture = makeTestPicture(125, 7);
