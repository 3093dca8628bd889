/*
 * Checks the path-name helpers and the code-point string ordering through table-driven cases. Each
 * table row pairs an input with the expected verdict, and the case's text is streamed into the
 * failure message so a failing row names itself. The direct-child test builds a real folder tree
 * in a temporary directory, including a symbolic link, so the checks run against the file system
 * rather than against string shapes alone.
 */
#include "characters/path_component.h"

#include "characters/code_point_less.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The length limit counts UTF-16 code units, not UTF-8 bytes: 64 copies of U+540D pass although
// they take 192 bytes in UTF-8, while 65 ASCII letters fail. Names starting with a dot, path
// separators, NUL and control characters such as BEL, CR and DEL are all refused.
TEST(PathComponentTest, SafeNewNames) {
    struct Case {
        QString name;
        bool safe;
    };
    const Case cases[] = {
        {"Zuv", true},
        {"with space", true},
        {"a.b", true},
        {"名前😀", true},
        {QString(64, QLatin1Char('x')), true},
        {QString(64, QChar(0x540D)), true},
        {QString(65, QLatin1Char('x')), false},
        {"", false},
        {".", false},
        {"..", false},
        {".hidden", false},
        {"a/b", false},
        {"../x", false},
        {QString(QChar(0)), false},
        {"bell\a", false},
        {"cr\r", false},
        {"del\x7f", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathComponent::isSafeNewName(c.name), c.safe) << c.name.toStdString();
}

// Extensions match without regard to case but otherwise exactly, with no leading dot, padding or
// extra path.
TEST(PathComponentTest, FaceExtensions) {
    for (const char* extension : {"png", "PNG", "jpg", "Jpeg", "gif", "webp"})
        EXPECT_TRUE(PathComponent::isFaceExtension(QString::fromLatin1(extension))) << extension;
    for (const char* extension : {"", "tiff", "svg", "png ", ".png", "png/x"})
        EXPECT_FALSE(PathComponent::isFaceExtension(QString::fromLatin1(extension))) << extension;
}

// The folder holds a real subfolder and a symbolic link to a sibling folder, so the link case can
// show that a path reached through a link is not a direct child.
TEST(PathComponentTest, DirectChildrenOnly) {
    QTemporaryDir root;
    const QString folder = root.filePath("faces");
    QDir().mkpath(folder + "/sub");
    QDir().mkpath(root.filePath("elsewhere"));
    QFile::link(root.filePath("elsewhere"), folder + "/link");
    struct Case {
        QString path;
        bool inside;
    };
    const Case cases[] = {
        {folder + "/happy.png", true},
        {folder + "/sub", true},
        {folder + "/./happy.png", true},
        {folder + "/sub/happy.png", false},
        {folder + "/../happy.png", false},
        {folder + "/link/happy.png", false},
        {folder + "/..", false},
        {folder + "/.", false},
        {folder, false},
        {"/etc/passwd", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathComponent::isDirectChild(folder, c.path), c.inside) << c.path.toStdString();
    // A folder that does not exist has no children, even for a path that lexically sits right
    // under it.
    EXPECT_FALSE(PathComponent::isDirectChild(root.filePath("missing"), root.filePath("missing/x")));
}

// Ordering is case-sensitive, so "Zuv" sorts before "alice" because 'Z' is U+005A and 'a' is
// U+0061. The last row tells code points from UTF-16 units: U+1F600 is stored as the surrogate
// pair D83D DE00, and D83D is below FF5A, so a comparison by code unit would invert the pair.
TEST(CodePointLessTest, OrdersByCodePoint) {
    const CodePointLess less;
    struct Case {
        QString left;
        QString right;
    };
    // Each left sorts strictly before its right.
    const Case cases[] = {
        {"Zuv", "alice"},
        {"Bob", "Zuv"},
        {"a", "ab"},
        {"", "a"},
        {"Happy.png", "happy.gif"},
        {QString(QChar(0xFF5A)), QString::fromUcs4(U"\U0001F600")},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(less(c.left, c.right)) << c.left.toStdString() << " < " << c.right.toStdString();
        EXPECT_FALSE(less(c.right, c.left)) << c.right.toStdString() << " < " << c.left.toStdString();
    }
    EXPECT_FALSE(less("same", "same"));
}

}  // namespace
