#include "forms/inputfilters.h"

#include <QApplication>
#include <QLineEdit>

namespace {

std::function<void()>& beepHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void FilterBeep()
{
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

void SetFilterBeepHook(std::function<void()> hook)
{
    beepHook() = std::move(hook);
}

int NumericRejectAt(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'-') {
            if (i == 0)
                continue;
            return int(i);
        }
        if ((c >= 32 && c <= 44) || c == u'/' || c > u'9')
            return int(i);
    }
    return -1;
}

int DigitRejectAt(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return int(i);
    }
    return -1;
}

bool FilterTextBox(QLineEdit* tb, const std::function<int(const QString&)>& rejectAt)
{
    if (!tb)
        return false;
    const QString text = tb->text();
    const int at = rejectAt(text);
    if (at < 0)
        return false;
    // Removing the character emits textChanged again before we go on, as the original's
    // Change event did: a handler that filters is entered once more, nested.
    tb->setText(text.left(at) + text.mid(at + 1));
    FilterBeep();
    tb->setCursorPosition(int(tb->text().size()));
    // A box that is not shown (its window still loading) does not take the focus.
    if (tb->isVisible())
        tb->setFocus();
    return true;
}

bool FilterNumericText(QLineEdit* tb)
{
    return FilterTextBox(tb, NumericRejectAt);
}

bool FilterDigitText(QLineEdit* tb)
{
    return FilterTextBox(tb, DigitRejectAt);
}

void AttachNumericFilter(QLineEdit* tb)
{
    if (tb)
        QObject::connect(tb, &QLineEdit::textChanged, tb, [tb] { FilterNumericText(tb); });
}

void AttachDigitFilter(QLineEdit* tb)
{
    if (tb)
        QObject::connect(tb, &QLineEdit::textChanged, tb, [tb] { FilterDigitText(tb); });
}
