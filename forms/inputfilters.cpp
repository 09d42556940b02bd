#include "forms/inputfilters.h"

#include <QApplication>
#include <QLineEdit>
#include <QValidator>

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

namespace {

// The numeric filter, with commas let through where the number is grouped.
int numberRejectAt(const QString& text, bool grouped)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (grouped && c == u',')
            continue;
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

} // namespace

int NumericRejectAt(const QString& text)
{
    return numberRejectAt(text, false);
}

int NumericGroupedRejectAt(const QString& text)
{
    return numberRejectAt(text, true);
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
    // A character outside the basic plane goes as a whole (both halves of its pair).
    const int width = text.at(at).isHighSurrogate() && at + 1 < text.size()
            && text.at(at + 1).isLowSurrogate() ? 2 : 1;
    tb->setText(text.left(at) + text.mid(at + width));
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

QString OneLineText(const QString& inserted)
{
    QString out;
    out.reserve(inserted.size());
    for (const QChar c : inserted) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            break;
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            continue;
        out += c;
    }
    return out;
}

namespace {

// The guard is the box's validator: the box hands it every new text before it takes it,
// whoever made the change, so that the text is cleaned before any handler sees it. It
// remembers the box's text, so that what entered can be told apart from the text around
// it: only what entered is cleaned.
class OneLineGuard : public QValidator {
public:
    explicit OneLineGuard(QLineEdit* tb) : QValidator(tb), m_current(tb->text())
    {
        connect(tb, &QLineEdit::textChanged, this, [this](const QString& text) { m_current = text; });
    }

    static OneLineGuard* of(QLineEdit* tb)
    {
        return tb ? dynamic_cast<OneLineGuard*>(const_cast<QValidator*>(tb->validator())) : nullptr;
    }

    State validate(QString& text, int& caret) const override
    {
        if (m_stored > 0)
            return Acceptable;
        // The change replaced the middle of the earlier text: keep what it left of it.
        const QString& before = m_current;
        qsizetype head = 0;
        while (head < before.size() && head < text.size() && before[head] == text[head])
            ++head;
        qsizetype tail = 0;
        while (tail < before.size() - head && tail < text.size() - head
               && before[before.size() - 1 - tail] == text[text.size() - 1 - tail])
            ++tail;
        const QString entered = text.mid(head, text.size() - head - tail);
        const QString clean = OneLineText(entered);
        if (clean != entered) {
            text = text.left(head) + clean + text.right(tail);
            caret = int(head + clean.size());
        }
        return Acceptable;
    }

    int m_stored = 0;

private:
    QString m_current;
};

} // namespace

void AttachOneLineGuard(QLineEdit* tb)
{
    if (!tb || OneLineGuard::of(tb))
        return;
    tb->setValidator(new OneLineGuard(tb));
}

StoredText::StoredText(QLineEdit* tb) : m_box(tb)
{
    if (OneLineGuard* guard = OneLineGuard::of(m_box))
        ++guard->m_stored;
}

StoredText::~StoredText()
{
    if (OneLineGuard* guard = OneLineGuard::of(m_box))
        --guard->m_stored;
}
