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

namespace {

// CR and LF, and the line breaks of Unicode: NEL, the line and the paragraph separator.
bool isLineBreak(char16_t c)
{
    return c == u'\r' || c == u'\n' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// The number of characters (a pair of surrogates is one character).
qsizetype characterCount(QStringView text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    return n;
}

// The first n characters of the text, never half of one.
QString firstCharacters(const QString& text, qsizetype n)
{
    qsizetype i = 0;
    for (; i < text.size() && n > 0; ++i, --n)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    return text.left(i);
}

} // namespace

QString OneLineText(const QString& inserted)
{
    QString out;
    out.reserve(inserted.size());
    for (qsizetype i = 0; i < inserted.size(); ++i) {
        const QChar c = inserted.at(i);
        if (isLineBreak(c.unicode()))
            break;
        if (isControl(c.unicode()))
            continue;
        if (c.isHighSurrogate() && i + 1 < inserted.size() && inserted.at(i + 1).isLowSurrogate()) {
            out += c;
            out += inserted.at(++i);
            continue;
        }
        if (c.isSurrogate())
            continue; // half of a character: it stands for nothing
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
        // a character is kept or replaced whole: never half of a pair in head or tail
        if (head > 0 && text[head - 1].isHighSurrogate())
            --head;
        if (tail > 0 && text[text.size() - tail].isLowSurrogate())
            --tail;
        const QString entered = text.mid(head, text.size() - head - tail);
        QString clean = OneLineText(entered);
        if (m_limit > 0) {
            // The change may not make the text longer than the limit, or than a stored
            // text shown longer than it was.
            const qsizetype most = qMax<qsizetype>(m_limit, characterCount(before));
            const qsizetype room = most - characterCount(QStringView(text).left(head))
                - characterCount(QStringView(text).right(tail));
            if (characterCount(clean) > room)
                clean = firstCharacters(clean, qMax<qsizetype>(room, 0));
        }
        if (clean != entered) {
            text = text.left(head) + clean + text.right(tail);
            caret = int(head + clean.size());
        }
        return Acceptable;
    }

    int m_stored = 0;
    int m_limit = 0; // the most characters; 0: no limit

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

void LimitOneLineText(QLineEdit* tb, int characters)
{
    if (!tb)
        return;
    AttachOneLineGuard(tb);
    OneLineGuard::of(tb)->m_limit = qMax(characters, 0);
}

int OneLineTextLimit(const QLineEdit* tb)
{
    const OneLineGuard* guard = OneLineGuard::of(const_cast<QLineEdit*>(tb));
    return guard ? guard->m_limit : 0;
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
