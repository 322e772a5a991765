// The Windows program as its user meets it: the confirmation line, the window
// that ends the program with status 0 when closed, and the two ways start-up
// fails when a picture is missing or unreadable. Exit codes come from
// GetExitCodeProcess in this parent; the message box is found and read from
// this process as a user's tool would, through the window system.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bumpmap_facts.h"
#include "app/window.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/missing_picture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/win32_child_process.h"
#include "tests/support/confirmation_line.h"

namespace {

// The console's text mode ends the line with CR LF, as Windows users expect.
const std::string confirmation = confirmationText + "\r\n";

struct WindowQuery {
    DWORD processId;
    const char* className;
    const char* title;  // null: any
    HWND found;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM parameter) {
    auto* query = reinterpret_cast<WindowQuery*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char text[256] = "";
    if (owner != query->processId) return TRUE;
    if (query->className != nullptr && (!GetClassNameA(window, text, sizeof text) ||
                                        std::string(text) != query->className))
        return TRUE;
    if (query->title != nullptr &&
        (GetWindowTextA(window, text, sizeof text), std::string(text) != query->title))
        return TRUE;
    query->found = window;
    return FALSE;
}

// A top-level window of the process, or null.
HWND windowOf(DWORD processId, const char* className, const char* title) {
    WindowQuery query{processId, className, title, nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

// Waits, while the child runs, for one of its windows; null if none came.
HWND waitForWindow(Win32Child& child, const char* className, const char* title, DWORD milliseconds) {
    for (DWORD waited = 0; waited < milliseconds; waited += 50) {
        if (HWND window = windowOf(child.processId(), className, title)) return window;
        if (!child.stillRunningAfter(50)) break;
    }
    return windowOf(child.processId(), className, title);
}

struct Control {
    std::string className;
    std::string text;
};

BOOL CALLBACK collectControl(HWND control, LPARAM parameter) {
    if (!IsWindowVisible(control)) return TRUE;  // a box keeps the buttons it does not show hidden
    char className[64] = "";
    GetClassNameA(control, className, sizeof className);
    // The place for the box's icon is a static control too, with no text.
    const LONG_PTR style = GetWindowLongPtrA(control, GWL_STYLE);
    if (std::string(className) == "Static" && (style & SS_TYPEMASK) == SS_ICON) return TRUE;
    // Read through the dialog, as a message to the control: it lives in
    // another process.
    char text[256] = "";
    GetDlgItemTextA(GetParent(control), GetDlgCtrlID(control), text, sizeof text);
    reinterpret_cast<std::vector<Control>*>(parameter)->push_back({className, text});
    return TRUE;
}

std::vector<Control> visibleControls(HWND dialog) {
    std::vector<Control> controls;
    EnumChildWindows(dialog, collectControl, reinterpret_cast<LPARAM>(&controls));
    return controls;
}

// A working folder whose Data/ holds the repository's colour picture and, as
// its normal map, the given bytes (none: no file at all).
void prepareData(const ScratchDir& scratch, const std::vector<unsigned char>* normalMap) {
    ASSERT_TRUE(std::filesystem::create_directory(scratch / "Data"));
    std::filesystem::copy_file(std::string(BUMPMAP_SOURCE_DIR "/") + facts::colourPicture,
                               scratch / facts::colourPicture);
    if (normalMap != nullptr) {
        ASSERT_TRUE(writeFile(scratch / facts::normalMap, *normalMap));
    }
}

ChildOptions inFolder(const ScratchDir& scratch) {
    ChildOptions options;
    options.workDir = scratch.path();
    return options;
}

TEST(Win32Program, PrintsItsLineOpensItsWindowAndEndsWithStatusZeroWhenClosed) {
    ChildOptions fromRepository;
    fromRepository.workDir = BUMPMAP_SOURCE_DIR;
    Win32Child child({BUMPMAP_EXE}, fromRepository);
    ASSERT_TRUE(child.started());
    const HWND window = waitForWindow(child, nullptr, windowTitle, 30000);
    ASSERT_NE(window, nullptr) << "no window titled " << windowTitle;
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right - client.left, windowWidth);
    EXPECT_EQ(client.bottom - client.top, windowHeight);
    // Left to run a while, it keeps drawing and shows no box.
    EXPECT_TRUE(child.stillRunningAfter(500));
    EXPECT_EQ(windowOf(child.processId(), "#32770", nullptr), nullptr);
    PostMessageA(window, WM_CLOSE, 0, 0);
    const ChildResult r = child.finish(30);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, confirmation);
    // Standard error holds nothing but freeglut's two lines about its query
    // of the screen, which fails under Wine (docs/windows.md names them): none of
    // Wine's own messages.
    std::string unexpected;
    std::size_t start = 0;
    while (start < r.err.size()) {
        std::size_t end = r.err.find('\n', start);
        end = end == std::string::npos ? r.err.size() : end + 1;
        const std::string line = r.err.substr(start, end - start);
        start = end;
        const std::string createDc = "): fgPlatformInitialize: CreateDC failed, Screen size info may be incorrect\r\n";
        const bool freeglutsFirst = line.rfind("freeglut (", 0) == 0 && line.size() > createDc.size() &&
                                    line.compare(line.size() - createDc.size(), createDc.size(), createDc) == 0;
        if (!freeglutsFirst && line != "This is quite likely caused by a bad '-display' parameter\r\n")
            unexpected += line;
    }
    EXPECT_EQ(unexpected, "") << "standard error:\n" << r.err;
}

TEST(Win32Program, AMissingPictureShowsNoBoxAndEndsWithStatusOneAfterACharacter) {
    const ScratchDir scratch;
    ASSERT_NO_FATAL_FAILURE(prepareData(scratch, nullptr));
    Win32Child child({BUMPMAP_EXE}, inFolder(scratch));
    ASSERT_TRUE(child.started());
    // It waits for a character that is not blank, whatever else comes, and
    // never shows a box meanwhile.
    EXPECT_TRUE(child.stillRunningAfter(1500));
    child.write(" \r\n\t");
    EXPECT_TRUE(child.stillRunningAfter(500));
    EXPECT_EQ(windowOf(child.processId(), "#32770", nullptr), nullptr);
    child.write("x");
    EXPECT_FALSE(child.stillRunningAfter(20000)) << "the character did not end the wait";
    const ChildResult r = child.finish(10);
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_EQ(r.out, "Problem with texture loading");
    EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.err;
    // Where it looked, as Windows spells the folder; the console's text mode
    // ends the line with CR LF.
    char folder[MAX_PATH] = "";
    ASSERT_NE(GetFullPathNameA(scratch.path().c_str(), sizeof folder, folder, nullptr), 0u);
    EXPECT_NE(r.err.find(notFoundLine(facts::normalMap, folder, "\r\n")), std::string::npos) << r.err;
}

TEST(Win32Program, AnUnknownHeaderShowsTheErrorBoxThenEndsWithStatusOne) {
    BmpFields v5;
    v5.headerSize = 124;
    v5.pixels = {1, 2, 3, 0};
    const std::vector<unsigned char> corrupt = buildBmp(v5);
    const ScratchDir scratch;
    ASSERT_NO_FATAL_FAILURE(prepareData(scratch, &corrupt));
    Win32Child child({BUMPMAP_EXE}, inFolder(scratch));
    ASSERT_TRUE(child.started());
    child.write("x");  // read only once the box is gone

    const HWND box = waitForWindow(child, "#32770", nullptr, 30000);
    ASSERT_NE(box, nullptr) << "no message box appeared";
    // The box exists a moment before it shows, with its controls, to the user.
    for (int waited = 0; waited < 10000 && !IsWindowVisible(box); waited += 20) Sleep(20);
    ASSERT_TRUE(IsWindowVisible(box));
    char caption[64] = "";
    GetWindowTextA(box, caption, sizeof caption);
    EXPECT_STREQ(caption, "Error");
    const std::vector<Control> controls = visibleControls(box);
    std::vector<std::string> buttons, texts;
    for (const Control& c : controls)
        (c.className == "Button" ? buttons : texts).push_back(c.text);
    EXPECT_EQ(buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(texts, std::vector<std::string>{"Unknown DIB file format."});
    // Its owner is the window with the keyboard focus: the program's own,
    // the only window on the display while this test runs.
    EXPECT_EQ(GetWindow(box, GW_OWNER), windowOf(child.processId(), nullptr, windowTitle));
    // The box holds the program until it is closed.
    EXPECT_TRUE(child.stillRunningAfter(500));
    EXPECT_TRUE(IsWindow(box));

    PostMessageA(box, WM_COMMAND, IDOK, 0);  // as the OK button does
    const ChildResult r = child.finish(30);
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_EQ(r.out, "Problem with texture loading");
}

}  // namespace
