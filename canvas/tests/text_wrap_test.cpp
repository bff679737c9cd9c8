// Where wrapped texts break. The table holds the lines the wrapping gave
// before it was made linear in a word's length; they must not change, as
// documents are laid out by them.

#include "canvas/item_canvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zv::canvas {
namespace {

Font open_sans(int size_pt = 10, bool bold = false) { return Font{"Open Sans", size_pt, bold, false}; }

struct BreakCase {
    const char16_t* text;
    int size_pt;
    bool bold;
    double wrap_width;
    std::vector<const char16_t*> lines;
    double width;
};

TEST(TextWrap, LinesBreakWhereTheyAlwaysDid) {
    const BreakCase cases[] = {
    {u"Manual assembly of the front housing", 10, false, 80, {u"Manual", u"assembly of", u"the front", u"housing"}, 72.34375},
    {u"ab Durchlaufzeitberechnungsgrundlage", 10, false, 60, {u"ab", u"Durchlauf", u"zeitberec", u"hnungsgr", u"undlage"}, 59.75},
    {u"Rüstzeit 12 min, Zykluszeit 45 s", 10, false, 70, {u"Rüstzeit 12", u"min,", u"Zykluszeit", u"45 s"}, 66.203125},
    {u"  leading and   multiple   spaces  ", 10, false, 50, {u" ", u"leading", u"and", u"multiple", u"spaces  "}, 49.703125},
    {u"tab\tseparated\twords here", 10, false, 40, {u"tab", u"separ", u"ated", u"words", u"here"}, 37.390625},
    {u"Zeile eins\nZeile zwei ist länger als die Breite\n\nEnde ", 10, false, 60, {u"Zeile eins", u"Zeile zwei", u"ist länger", u"als die", u"Breite", u"", u"Ende "}, 58.65625},
    {u"WWWWWWWWWW", 10, false, 1, {u"W", u"W", u"W", u"W", u"W", u"W", u"W", u"W", u"W", u"W"}, 12.03125},
    {u"a b c d e f g h i j k l m n o p", 10, false, 20, {u"a b", u"c d", u"e f", u"g h", u"i j", u"k l", u"m", u"n o", u"p"}, 19.1875},
    {u"Emoji 😀😀😀😀😀😀😀😀 mix", 10, false, 30, {u"Emo", u"ji", u"😀😀", u"😀😀", u"😀😀", u"😀😀", u"mix"}, 27.140625},
    // With the CJK font the set-up installs (WenQuanYi Zen Hei, 13 px a character).
    {u"中文文本没有空格的长句子测试换行", 10, false, 50, {u"中文文", u"本没有", u"空格的", u"长句子", u"测试换", u"行"}, 39},
    {u"aaaa     bbbb", 10, false, 30, {u"aaaa", u"bbb", u"b"}, 28.875},
    {u"   ", 10, false, 10, {u" "}, 3.375},
    {u"Ende-zu-Ende-Durchlauf", 10, false, 40, {u"Ende-", u"zu-En", u"de-Du", u"rchlau", u"f"}, 37.921875},
    {u"Bestand vor dem Prozess: 1.200 Stück", 12, true, 90, {u"Bestand", u"vor dem", u"Prozess:", u"1.200 Stück"}, 89.625},
    {u"Kurz Donaudampfschifffahrtsgesellschaftskapitän kurz", 8, false, 100, {u"Kurz", u"Donaudampfschifff", u"ahrtsgesellschaftsk", u"apitän kurz"}, 98.9375},
    {u"Qualitätssicherungsmaßnahmenkatalog ab cd", 10, false, 45, {u"Qualitä", u"tssiche", u"rungs", u"maßna", u"hmenk", u"atalog", u"ab cd"}, 43.65625},
    };
    for (const BreakCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const TextLayout layout = layout_text(text, open_sans(c.size_pt, c.bold), c.wrap_width);
        std::vector<QString> expected;
        for (const char16_t* line : c.lines) expected.push_back(QString::fromUtf16(line));
        EXPECT_EQ(layout.lines, expected);
        EXPECT_DOUBLE_EQ(layout.width, c.width);
    }
}

double width_of(const QString& text) { return layout_text(text, open_sans(), 0).width; }

// Lines [first, end) are `word` from its start on, each fitting and as long
// as it can be: one more character would not fit. How much of the word they hold.
qsizetype greedy_lines(const TextLayout& layout, std::size_t first, std::size_t end, const QString& word,
                       double wrap_width) {
    qsizetype at = 0;
    for (std::size_t i = first; i < end; ++i) {
        const QString& line = layout.lines[i];
        SCOPED_TRACE(i);
        EXPECT_FALSE(line.isEmpty());
        EXPECT_TRUE(QStringView(word).mid(at, line.size()) == line) << line.toStdString();
        at += line.size();
        EXPECT_LE(width_of(line), wrap_width) << line.toStdString();
        if (at < word.size()) {
            EXPECT_GT(width_of(line + word[at]), wrap_width) << line.toStdString();
        }
        if (::testing::Test::HasFailure()) break;
    }
    return at;
}

TEST(TextWrap, AMebibyteWordIsBrokenIntoFullLines) {
    constexpr qsizetype kMebibyte = 1 << 20;
    constexpr double kWrap = 180;
    const QString word(kMebibyte, QChar(u'm'));
    const TextLayout layout = layout_text(word, open_sans(), kWrap);
    // Advances are whole 64ths of a pixel, so the sums are exact.
    const double m = width_of("m");
    const auto per_line = static_cast<qsizetype>(std::floor(kWrap / m));
    ASSERT_GT(per_line, 1);
    EXPECT_EQ(layout.lines.size(), static_cast<std::size_t>((kMebibyte + per_line - 1) / per_line));
    EXPECT_EQ(greedy_lines(layout, 0, layout.lines.size(), word, kWrap), word.size());
}

TEST(TextWrap, ALongWordAfterShortWordsStartsItsOwnLines) {
    const QString syllables = "Durchlaufzeit";
    QString word;
    while (word.size() < (1 << 20)) word += syllables;
    const TextLayout layout = layout_text("ab cd " + word + " ef", open_sans(), 120);
    ASSERT_GT(layout.lines.size(), 3u);
    EXPECT_EQ(layout.lines.front().toStdString(), "ab cd");
    // The word's last piece is short enough to share its line with "ef".
    const qsizetype held = greedy_lines(layout, 1, layout.lines.size() - 1, word, 120);
    EXPECT_EQ((layout.lines.back()).toStdString(), (word.mid(held) + " ef").toStdString());
}

}  // namespace
}  // namespace zv::canvas
