// main() of every test executable: a QApplication on the offscreen platform, then GoogleTest.
#include <QApplication>
#include <gtest/gtest.h>

// Leaks inside system libraries that outlive the test process; our own code is never listed here.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n";
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The generated program folder that tests copy their temporary program folders from.
    if (qEnvironmentVariableIsEmpty("VANTREL_PROGRAM_DIR"))
        qputenv("VANTREL_PROGRAM_DIR", VANTREL_DEFAULT_PROGRAM_DIR);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
