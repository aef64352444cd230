/*
 * Runs the kestu-forms program as a separate process and judges it by what a caller can see: exit
 * code, both output streams and the picture files it writes. Each test builds an argument list,
 * passes it to one helper and checks the returned result; the pictures go into a temporary
 * directory of the test's own, which is removed with its contents when the test ends. The tests
 * share no state, so their order does not matter, but the program has to be built first and
 * KESTU_BUILD_DIR has to name the build directory.
 */
#include "platform/ui/QtPrinters.h"

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What is left of one finished run. An exitCode of -1 means the run did not finish, so it never
// equals the 0, 1 or 2 the tests expect.
struct ToolRun {
    int exitCode;
    QString out;
    QString err;
};

ToolRun formsTool(const QStringList& arguments) {
    QProcess process;
    process.start(qEnvironmentVariable("KESTU_BUILD_DIR") + QStringLiteral("/bin/kestu-forms"), arguments);
    // waitForFinished is also false when the program cannot be started, so a wrong build directory
    // ends here too, not only a run longer than 60 seconds.
    if (!process.waitForFinished(60000))
        return {-1, {}, QStringLiteral("timed out")};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(FormsTool, ListsEveryWindowClassWithItsClientSize) {
    const ToolRun run = formsTool({QStringLiteral("list")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The whole listing is compared, so order, tabs and sizes all count: a window class added,
    // renamed or resized needs its line changed here. A class that cannot be created without its
    // database still gets a line, and the exit code stays 0.
    EXPECT_EQ(run.out, QStringLiteral("TF_Consult_Form5\t398 x 210\n"
                                      "TF_Erro\t479 x 208\n"
                                      "TF_Global_Form5\t398 x 210\n"
                                      "TF_PesquisaGlobal\t426 x 336\n"
                                      "TF_PesquisaGlobal2\t705 x 440\n"
                                      "TF_PesquisaGlobal5\t540 x 438\n"
                                      "TF_Preview\t979 x 692\n"
                                      "TF_Print_Form5\t481 x 199\n"
                                      "TF_ProcessarContabilizacaoInconsistencia\t(not created: Database "
                                      "'Data_Base' not found; try --db)\n"
                                      "TF_RAnteMortemV2\t531 x 229\n"
                                      "TF_RelatorioExportar\t489 x 168\n"
                                      "TF_Single_Form5\t398 x 210\n"));
}

TEST(FormsTool, WritesAnImageOfTheWindowInTheLanguageAsked) {
    QTemporaryDir dir;
    const QString portuguese = dir.filePath(QStringLiteral("pt.png"));
    const QString english = dir.filePath(QStringLiteral("en.png"));
    const ToolRun pt = formsTool({QStringLiteral("snapshot"), QStringLiteral("--window"),
                                  QStringLiteral("TF_Print_Form5"), QStringLiteral("--out"), portuguese});
    const ToolRun en =
        formsTool({QStringLiteral("snapshot"), QStringLiteral("--window"), QStringLiteral("TF_Print_Form5"),
                   QStringLiteral("--out"), english, QStringLiteral("--language"), QStringLiteral("3")});
    ASSERT_EQ(pt.exitCode, 0) << pt.err.toStdString();
    ASSERT_EQ(en.exitCode, 0) << en.err.toStdString();
    const QImage a(portuguese);
    const QImage b(english);
    // A picture that is missing or unreadable loads as a null image of size 0 x 0, so this also
    // proves that the file was written.
    EXPECT_EQ(a.size(), QSize(481, 199));
    EXPECT_EQ(b.size(), QSize(481, 199));
    EXPECT_NE(a, b); // the captions differ
}

// The picture's file name asks for its format; a frame with the window's title can be drawn
// around it (offscreen there is no window manager to draw one).
TEST(FormsTool, WritesTheFormatTheFileNameAsksForWithTheFrameIfAsked) {
    QTemporaryDir dir;
    const struct {
        const char* file;
        const char* format;
    } formats[] = {{"w.png", "png"}, {"w.JPG", "jpeg"}, {"w.jpeg", "jpeg"}, {"w.bmp", "bmp"}};
    for (const auto& f : formats) {
        const QString path = dir.filePath(QString::fromLatin1(f.file));
        const ToolRun run = formsTool({QStringLiteral("snapshot"), QStringLiteral("--window"),
                                       QStringLiteral("TF_Print_Form5"), QStringLiteral("--out"), path});
        ASSERT_EQ(run.exitCode, 0) << f.file << run.err.toStdString();
        QImageReader reader(path);
        // Makes the reader go by the file's bytes. Going by the suffix could hide a picture
        // written in the wrong format.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), QByteArray(f.format)) << f.file;
        EXPECT_EQ(reader.size(), QSize(481, 199)) << f.file;
    }

    const QString framed = dir.filePath(QStringLiteral("framed.png"));
    const ToolRun run =
        formsTool({QStringLiteral("snapshot"), QStringLiteral("--window"), QStringLiteral("TF_Print_Form5"),
                   QStringLiteral("--out"), framed, QStringLiteral("--frame")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage image(framed), window(dir.filePath(QStringLiteral("w.png")));
    // The frame adds 4 pixels on each side and a 22-pixel title bar: 489 x 229 in all, with the
    // window's top left corner at x 4, y 4 + 22 = 26.
    ASSERT_EQ(image.size(), QSize(481 + 8, 199 + 22 + 8));
    // Image comparison takes the pixel format into account, so the plain snapshot, w.png from the
    // loop above, is first brought to the framed one's format.
    EXPECT_EQ(image.copy(4, 26, 481, 199), window.convertToFormat(image.format()))
        << "the window inside the frame";
    const QColor bar = image.pixelColor(6, 10);
    EXPECT_TRUE(bar.red() < 0x20 && bar.blue() > 0x60) << "the title bar's dark blue end";
    int titleText = 0; // white title text on the bar
    // Scans the bar's rows 4 to 25, stopping above the window's own pixels. Only pure white
    // counts, so blended glyph edges add nothing, and the low threshold does not tie the test to
    // one font.
    for (int x = 4; x < 200; ++x)
        for (int y = 4; y < 26; ++y)
            titleText += image.pixelColor(x, y) == Qt::white;
    EXPECT_GT(titleText, 20);
}

TEST(FormsTool, RefusesUnknownWindowsAndBadArguments) {
    QTemporaryDir dir;
    const ToolRun unknown =
        formsTool({QStringLiteral("snapshot"), QStringLiteral("--window"), QStringLiteral("TF_Nada"),
                   QStringLiteral("--out"), dir.filePath(QStringLiteral("x.png"))});
    // Exit code 1 is for a well-formed request that cannot be carried out, 2 for a command line
    // that is itself wrong: an option without its value, a language out of range or no command.
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("unknown window class TF_Nada")));
    EXPECT_EQ(formsTool({QStringLiteral("snapshot"), QStringLiteral("--window")}).exitCode, 2);
    EXPECT_EQ(formsTool({QStringLiteral("snapshot"), QStringLiteral("--window"),
                         QStringLiteral("TF_Print_Form5"), QStringLiteral("--out"), QStringLiteral("x.png"),
                         QStringLiteral("--language"), QStringLiteral("4")})
                  .exitCode,
              2);
    EXPECT_EQ(formsTool({}).exitCode, 2);

    // A link at the picture's name is not followed: the file it points to stays as it was.
    const QString kept = dir.filePath(QStringLiteral("kept.txt")),
                  link = dir.filePath(QStringLiteral("link.png"));
    {
        // The inner block closes the file, which flushes the text to disk before the tool runs.
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    ASSERT_TRUE(QFile::link(kept, link));
    EXPECT_EQ(formsTool({QStringLiteral("snapshot"), QStringLiteral("--window"),
                         QStringLiteral("TF_Print_Form5"), QStringLiteral("--out"), link})
                  .exitCode,
              1);
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
}

} // namespace
