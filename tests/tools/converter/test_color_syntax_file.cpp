/*
 * Checks the reader, writer and folder listing behind colour syntax templates without any form.
 * Small XML bodies are wrapped in a document header, written to the temporary folder and read into
 * a ColorSyntaxSettings record. The reader's contract is all or nothing: success replaces the
 * whole record, failure leaves the caller's record as it was. Prompts are checked along with
 * results, since failures in reading a template, writing one or listing a folder are reported in a
 * message.
 */
#include "ConverterFixture.h"

#include "tools/converter/modColorSyntax.h"

#include <QDir>

using namespace convertertest;

namespace {

// The detail text in the header names the kind of document. A well-formed document with another
// detail is refused by the reader, as the macro file further down shows.
QByteArray colorDocument(const QByteArray &body)
{
    return document(body, "Zelmor Color Syntax File");
}

// Builds one keyword entry. The outer and inner elements share the name command: the outer one is
// the entry, the inner one its text.
QByteArray command(const QByteArray &keyword, const QByteArray &group = "1")
{
    return "<command><command>" + keyword + "</command><coloridx>" + group + "</coloridx></command>";
}

class ColorSyntaxFileTest : public Fixture
{
protected:
    // Reads body into a record that holds a marker first.
    bool read(const QByteArray &body)
    {
        // The marker goes in before the read, so a failed read that touched the record and a
        // successful read that left old values behind both show up.
        writeBytes(path("t.zsf"), colorDocument(body));
        settings = marker();
        return RecallColorSyntaxFile(path("t.zsf"), settings);
    }
    // Differs from a default record in a delimiter, a colour and a keyword, one from each part the
    // reader fills.
    static ColorSyntaxSettings marker()
    {
        ColorSyntaxSettings s;
        s.StringDelimeter = "marker";
        s.colors[2].ForeColor = 77;
        s.commands[1] = {"kept", 2};
        return s;
    }
    ColorSyntaxSettings settings;
};

TEST_F(ColorSyntaxFileTest, AFileWithOnlyAHeaderGivesAnEmptyTemplate)
{
    ASSERT_TRUE(read(""));
    // The marker's delimiter, colour and keyword are all gone: parts missing from the file come
    // back as defaults and do not keep the caller's values.
    EXPECT_EQ(settings, ColorSyntaxSettings());
}

TEST_F(ColorSyntaxFileTest, Keywords)
{
    QByteArray many;
    // 250 entries are more than the 200 checked as the last slot. The surplus is dropped without
    // failing the read and without a message.
    for (int i = 1; i <= 250; ++i)
        many += command("k" + QByteArray::number(i));
    ASSERT_TRUE(read("<commands>" + many + "</commands>"));
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(settings.commands[200].command, "k200");
    EXPECT_EQ(settings.commands[1].coloridx, 1);

    // An entry without its keyword takes its number all the same; a second group wins.
    ASSERT_TRUE(read("<commands>" + command("a") + "<command><coloridx>2</coloridx></command>" + command("c", "7") +
                     "<other/></commands>"));
    EXPECT_EQ(settings.commands[1].command, "a");
    // The second entry has no keyword but still uses up number 2, so "c" lands in slot 3. The
    // unknown element after it leaves nothing in slot 4.
    EXPECT_EQ(settings.commands[2].command, "");
    EXPECT_EQ(settings.commands[2].coloridx, 2);
    EXPECT_EQ(settings.commands[3].command, "c");
    EXPECT_EQ(settings.commands[3].coloridx, 7);
    EXPECT_EQ(settings.commands[4], ColorKeyword());

    // A second commands block starts again at 1 and discards the first: "z" replaces "a", and "b"
    // does not survive in slot 2.
    ASSERT_TRUE(read("<commands>" + command("a") + command("b") + "</commands><commands>" + command("z", "3") +
                     "</commands>"));
    EXPECT_EQ(settings.commands[1].command, "z");
    EXPECT_EQ(settings.commands[2].command, "");
}

TEST_F(ColorSyntaxFileTest, SettingsAndSlotsAsTheReaderTakesThem)
{
    struct Case {
        const char *name;
        QByteArray settingsBody;
        bool ok;
        // May be empty: failing cases and those that just have to be accepted pass nullptr, and
        // the loop tests it before the call.
        std::function<void(const ColorSyntaxSettings &)> check;
    };
    auto color = [](const QByteArray &index, const QByteArray &children) {
        return "<colors><color index=\"" + index + "\">" + children + "</color></colors>";
    };
    // An index is rounded to the nearest whole number, with halves going to the even one, so 2.5
    // gives slot 2 and 3.5 gives slot 4. An index beyond the last slot, 5, fails when a colour has
    // to be stored there; with just a name or no children it passes.
    const Case cases[] = {
        {"index 0 is taken", color("0", "<ForeColor>5</ForeColor>"), true,
         [](const ColorSyntaxSettings &s) { EXPECT_EQ(s.colors[0].ForeColor, 5); }},
        {"index 6 with a colour fails", color("6", "<ForeColor>5</ForeColor>"), false, nullptr},
        {"index 6 with only a name is taken", color("6", "<Name>x</Name>"), true, nullptr},
        {"index 6 without children is taken", color("6", ""), true, nullptr},
        {"2.5 is slot 2", color("2.5", "<ForeColor>5</ForeColor>"), true,
         [](const ColorSyntaxSettings &s) { EXPECT_EQ(s.colors[2].ForeColor, 5); }},
        {"3.5 is slot 4", color("3.5", "<BackColor>-2147483633</BackColor>"), true,
         [](const ColorSyntaxSettings &s) { EXPECT_EQ(s.colors[4].BackColor, -2147483633); }},
        {"a leading blank", color(" 1", "<BackColorEnabled>1</BackColorEnabled>"), true,
         [](const ColorSyntaxSettings &s) { EXPECT_TRUE(s.colors[1].BackColorEnabled); }},
        {"the name is not read", color("1", "<Name>Strings</Name><ForeColor>255</ForeColor>"), true,
         [](const ColorSyntaxSettings &s) {
             // The index alone picks the slot. The name "Strings" does not send the colour to slot
             // 4.
             EXPECT_EQ(s.colors[1].ForeColor, 255);
             EXPECT_EQ(s.colors[4].ForeColor, 0);
         }},
        {"a colour without index fails", "<colors><color><ForeColor>1</ForeColor></color></colors>", false, nullptr},
        {"a colour that is no number fails", color("1", "<ForeColor>red</ForeColor>"), false, nullptr},
        {"TRUE", "<CommentsEnabled>TRUE</CommentsEnabled>", true,
         [](const ColorSyntaxSettings &s) { EXPECT_TRUE(s.CommentsEnabled); }},
        {"1", "<StringsEnabled>1</StringsEnabled>", true,
         [](const ColorSyntaxSettings &s) { EXPECT_TRUE(s.StringsEnabled); }},
        {"0", "<CommentsEnabled>0</CommentsEnabled>", true,
         [](const ColorSyntaxSettings &s) { EXPECT_FALSE(s.CommentsEnabled); }},
        {"yes fails", "<CommentsEnabled>yes</CommentsEnabled>", false, nullptr},
        {"delimiters as they stand",
         "<StringDelimeter> ' </StringDelimeter><StartCommentDelimiter>/*</StartCommentDelimiter>"
         "<EndCommentDelimiter>*/</EndCommentDelimiter>",
         true,
         [](const ColorSyntaxSettings &s) {
             // The reader keeps the blanks around a delimiter; trimming is left to its callers.
             EXPECT_EQ(s.StringDelimeter, " ' ");
             EXPECT_EQ(s.StartCommentDelimiter, "/*");
             EXPECT_EQ(s.EndCommentDelimiter, "*/");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case because a failure must produce exactly one message, and messages
        // from earlier cases would add to the count.
        prompts.clear();
        EXPECT_EQ(read("<settings>" + c.settingsBody + "</settings>"), c.ok);
        if (c.ok) {
            EXPECT_TRUE(prompts.shown().isEmpty());
            EXPECT_EQ(settings.commands[1], ColorKeyword()) << "the record is replaced whole";
            if (c.check)
                c.check(settings);
        } else {
            EXPECT_EQ(settings, marker()) << "the caller's record is untouched";
            ASSERT_EQ(prompts.shown().size(), 1);
            EXPECT_EQ(prompts.lastMessage().title, "File Error");
            EXPECT_TRUE(prompts.lastMessage().text.startsWith(
                "Unable to open this Color Syntax File, The file may be corrupted! \r\n"));
        }
    }

    // A missing file and another kind leave the record untouched too.
    settings = marker();
    EXPECT_FALSE(RecallColorSyntaxFile(path("missing.zsf"), settings));
    EXPECT_EQ(settings, marker());
    writeBytes(path("k.zsf"), document("", "Zelmor Macro File"));
    EXPECT_FALSE(RecallColorSyntaxFile(path("k.zsf"), settings));
    EXPECT_EQ(settings, marker());
}

TEST_F(ColorSyntaxFileTest, WrittenAndReadBack)
{
    ColorSyntaxSettings s;
    s.CommentsEnabled = true;
    s.StringDelimeter = "\"";
    s.StartCommentDelimiter = "[";
    s.EndCommentDelimiter = "]";
    s.colors[1] = {255, 0, true};
    s.colors[5] = {0x00FF00, 0xFFFFFF, false};
    s.commands[1] = {"show", 1};
    // Entry 2 is left empty to make a gap. A single blank is not empty, so this entry counts as a
    // keyword and is written.
    s.commands[3] = {" ", 3};
    ASSERT_TRUE(SaveColorSyntaxFile(path("w.zsf"), s));
    const QByteArray file = readBytes(path("w.zsf"));
    // The text is compared literally, so element order, the spelling True and False, and the
    // absence of white space between elements are all part of what is checked.
    EXPECT_TRUE(file.contains("<settings><CommentsEnabled>True</CommentsEnabled><StartCommentDelimiter>[</StartCommentDelimiter>"
                              "<EndCommentDelimiter>]</EndCommentDelimiter><StringsEnabled>False</StringsEnabled>"
                              "<StringDelimeter>\"</StringDelimeter><colors><color index=\"1\"><Name>Color 1</Name>"
                              "<ForeColor>255</ForeColor><BackColorEnabled>True</BackColorEnabled><BackColor>0</BackColor>"
                              "</color>"));
    EXPECT_TRUE(file.contains("<color index=\"5\"><Name>Comment Blocks</Name>"));
    // Entry 3 follows entry 1 directly. Numbers are not stored in the file, so on reading it
    // becomes entry 2.
    EXPECT_TRUE(file.contains("<commands><command><command>show</command><coloridx>1</coloridx></command>"
                              "<command><command> </command><coloridx>3</coloridx></command></commands>"));

    ColorSyntaxSettings back;
    ASSERT_TRUE(RecallColorSyntaxFile(path("w.zsf"), back));
    // Slots keep their numbers through the index attribute, so unlike the keywords they can be
    // compared as a whole array.
    EXPECT_EQ(back.colors, s.colors);
    EXPECT_EQ(back.commands[1], s.commands[1]);
    EXPECT_EQ(back.commands[2], s.commands[3]) << "no gaps in the file";
    EXPECT_EQ(back.commands[3], ColorKeyword());
    EXPECT_TRUE(back.CommentsEnabled);
    EXPECT_EQ(back.StringDelimeter, "\"");

    EXPECT_FALSE(SaveColorSyntaxFile(path("no/such/w.zsf"), s));
    EXPECT_TRUE(prompts.lastMessage().text.startsWith("Unable to save Color Syntax File, Internal Error! \r\n"));
}

TEST_F(ColorSyntaxFileTest, ListAllColorFiles)
{
    // The extension matches in either letter case. The text file, the name starting with a dot and
    // the folder called e.zsf are left out.
    for (const char *name : {"a.zsf", "B.ZSF", "c.txt", ".d.zsf"})
        writeBytes(path(name), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir("e.zsf"));
    // The optional separates two outcomes: a list, possibly empty, when the folder could be
    // examined, and no value when the listing failed.
    const std::optional<QStringList> list = ListAllColorFiles(dir.path());
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, QStringList({dir.path() + "/a.zsf", dir.path() + "/B.ZSF"}));
    EXPECT_TRUE(prompts.shown().isEmpty());

    // An empty folder and a missing one both give an empty list and no message.
    EXPECT_EQ(ListAllColorFiles(path("e.zsf")), QStringList());
    EXPECT_EQ(ListAllColorFiles(path("missing")), QStringList());
    EXPECT_TRUE(prompts.shown().isEmpty());

    // A path that leads to a file instead of a folder is an error: the result has no value and one
    // message is shown.
    EXPECT_FALSE(ListAllColorFiles(path("c.txt")));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.lastMessage().title, "DEBUG");
    EXPECT_EQ(prompts.lastMessage().style, 0);
    EXPECT_TRUE(prompts.lastMessage().text.startsWith("Error encountered: ListAllColorFiles - \r\n"));
}

} // namespace
