#include "textfields/text_limit.h"

#include "core/constants.h"

#include <QLabel>
#include <QLineEdit>
#include <QValidator>

#include <utility>

namespace zv {

namespace {

// Refuses a text over the limit; QLineEdit then undoes the edit that made it.
class TextLimitValidator : public QValidator {
public:
    TextLimitValidator(QObject* parent, std::function<void()> on_refused)
        : QValidator(parent), on_refused_(std::move(on_refused)) {}

    State validate(QString& input, int&) const override {
        if (fits_text_limit(input)) return Acceptable;
        if (on_refused_) on_refused_();
        return Invalid;
    }

private:
    std::function<void()> on_refused_;
};

}  // namespace

qsizetype utf8_length(QStringView text) {
    qsizetype bytes = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x80)
            bytes += 1;
        else if (unit < 0x800)
            bytes += 2;
        else if (QChar::isSurrogate(unit))
            bytes += 2;  // two halves of a pair make one four-byte character
        else
            bytes += 3;
    }
    return bytes;
}

bool fits_text_limit(QStringView text) {
    // No character takes fewer bytes than one, none more than three per unit.
    if (text.size() > MAX_TEXT_BYTES) return false;
    if (text.size() * 3 <= MAX_TEXT_BYTES) return true;
    return utf8_length(text) <= MAX_TEXT_BYTES;
}

void limit_entry_text(QLineEdit* entry, std::function<void()> on_refused) {
    // One unit more than any text within the limit can have: what QLineEdit
    // cuts at this length is over the limit anyway, so the validator refuses
    // the edit whole instead of taking it cut.
    entry->setMaxLength(MAX_TEXT_BYTES + 1);
    entry->setValidator(new TextLimitValidator(entry, std::move(on_refused)));
}

QLabel* new_text_too_long_line(const QString& text) {
    auto* line = new QLabel(text);
    line->setObjectName(QStringLiteral("text_too_long_line"));
    line->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(COLOR_SELECTION)));
    line->setWordWrap(true);
    line->hide();
    return line;
}

}  // namespace zv
