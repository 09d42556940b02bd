#include "forms/recordbinder.h"

#include "platform/recordsave.h"

#include "forms/combotexts.h"
#include "forms/enterorder.h"
#include "forms/focuscolors.h"
#include "forms/inputmethod.h"
#include "forms/inputfilters.h"
#include "forms/numbertext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace forms {

namespace {

// Sets a counter for the length of a scope.
struct Count {
    explicit Count(int& n) : m_n(n) { ++m_n; }
    ~Count() { --m_n; }
    int& m_n;
};

QString textOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("");
    return v.toString();
}

// A stored check-box value: 1 ticked, 2 grey, anything else clear.
Qt::CheckState checkStateOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return Qt::Unchecked;
    switch (v.toLongLong()) {
    case 1:
        return Qt::Checked;
    case 2:
        return Qt::PartiallyChecked;
    default:
        return Qt::Unchecked;
    }
}

void setComboText(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text, Qt::MatchExactly);
    if (combo->currentIndex() == index && combo->currentText() == text)
        return;
    if (!combo->isEditable()) {
        combo->setCurrentIndex(index);
        return;
    }
    if (combo->currentIndex() != index)
        combo->setCurrentIndex(index);
    if (combo->currentText() != text)
        combo->setEditText(text);
}

// What the field table says of a control whether a binder binds it or not: the input method
// (switched on, off, or left alone), a box's alignment and length, one line of text in a
// one-line box or a list's edit part, a text set by code shown from its beginning, and a list
// that only its entries choose from.
void applyTableTraits(const Field& field, QWidget* w)
{
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (field.alignRight)
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        else if (field.alignCentre)
            edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        AttachOneLineGuard(edit);
        if (field.maxLength > 0)
            LimitOneLineText(edit, field.maxLength);
        ShowSetTextsFromStart(edit);
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->isEditable() != field.typing)
            combo->setEditable(field.typing);
        PickOnlyFromList(combo);
        if (QLineEdit* edit = combo->lineEdit())
            AttachOneLineGuard(edit);
    }
    // last: a list given its edit part above takes the input method again
    if (field.ime == Ime::Off)
        KeepInputMethodOff(w);
    else if (field.ime == Ime::On)
        w->setAttribute(Qt::WA_InputMethodEnabled, true);
}

} // namespace

void PickOnlyFromList(QComboBox* combo)
{
    QLineEdit* edit = combo ? combo->lineEdit() : nullptr;
    if (!edit)
        return; // a list without an edit part can only be picked from
    combo->setInsertPolicy(QComboBox::NoInsert); // Enter adds no entry (and picks none)
    combo->setCompleter(nullptr);                // what is typed stays as typed, never completed
    // Leaving the edit part (or Enter) with a text equal to an entry would make the combo
    // choose that entry and announce it as picked (activated): only the list chooses.
    QObject::disconnect(edit, &QLineEdit::editingFinished, combo, nullptr);
}

// ---------------------------------------------------------------------------------------
// Building controls from a table.

QWidget* RecordBinder::createWidget(const Field& field, QWidget* parent)
{
    QWidget* w = nullptr;
    switch (field.kind) {
    case Kind::Line:
    case Kind::Number:
    case Kind::Date:
        w = new QLineEdit(parent);
        break;
    case Kind::Memo:
        w = new QPlainTextEdit(parent);
        break;
    case Kind::Combo: {
        auto* c = new QComboBox(parent);
        c->setEditable(field.typing);
        if (field.typing)
            c->setInsertPolicy(QComboBox::NoInsert);
        w = c;
        break;
    }
    case Kind::Check:
        w = new QCheckBox(field.caption, parent);
        break;
    case Kind::Option:
        w = new QRadioButton(field.caption, parent);
        break;
    case Kind::Label: {
        auto* l = new QLabel(parent);
        // a result box: single border, right-aligned, light yellow
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, QColor(255, 255, 192));
        l->setPalette(p);
        w = l;
        break;
    }
    }
    w->setObjectName(field.objectName());
    applyTableTraits(field, w);
    return w;
}

QWidget* RecordBinder::createCaption(const Field& field, QWidget* parent)
{
    auto* l = new QLabel(field.caption, parent);
    l->setObjectName(QStringLiteral("Label_") + field.objectName());
    return l;
}

void RecordBinder::buildSimpleForm(const FieldTable& table, QWidget* host)
{
    auto* form = new QFormLayout(host);
    for (const Field& f : table) {
        QWidget* w = createWidget(f, host);
        if (f.kind == Kind::Check || f.kind == Kind::Option)
            form->addRow(QString(), w);
        else
            form->addRow(createCaption(f, host), w);
    }
}

// ---------------------------------------------------------------------------------------

RecordBinder::RecordBinder(const db::TableDef& def, FieldTable table, QWidget* window, int rows)
    : QObject(window), m_def(&def), m_table(std::move(table))
{
    for (int r = 0; r < qMax(1, rows); ++r) {
        m_shown << db::Record(def);
        m_loaded << db::Record(def);
        m_read << db::Record(def);
        m_keptRead << QVariantMap();
    }
    m_enter = new EnterOrder(this);
    for (int i = 0; i < m_table.size(); ++i)
        bindField(i, window);
    for (int i = 0; i < m_table.size(); ++i)
        connectEvents(i);
    buildEnterOrder();
}

RecordBinder::~RecordBinder() = default;

void RecordBinder::bindField(int index, QWidget* window)
{
    const Field& f = m_table[index];
    if (!m_def->column(f.column))
        throw std::logic_error(("field table: column " + f.column + " is not declared in "
                                + m_def->name).toStdString());
    if (f.row < 0 || f.row >= m_shown.size())
        throw std::logic_error(("field table: " + f.objectName() + " names a row the window does not show")
                                   .toStdString());
    QWidget* w = window->findChild<QWidget*>(f.objectName());
    if (!w && window->objectName() == f.objectName())
        w = window;
    if (!w)
        throw std::logic_error(("field table: no control named " + f.objectName()).toStdString());
    m_bound << Bound{index, w};
    m_byWidget.insert(w, index);

    // What the table says about the control (a control the window made itself too).
    applyTableTraits(f, w);
    if (f.isTextBox() && f.focusColours)
        FocusColors::attach(w);
    if (f.kind == Kind::Option) {
        auto* button = qobject_cast<QAbstractButton*>(w);
        QButtonGroup*& group = m_groups[f.group];
        if (!group)
            group = new QButtonGroup(this);
        if (button)
            group->addButton(button);
    }
    w->installEventFilter(this); // clicks, focus in and out
}

void RecordBinder::connectEvents(int index)
{
    QWidget* w = m_bound[index].widget;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        connect(edit, &QLineEdit::textChanged, this, [this, index] { handle(index, on::Change); });
        if (m_table[index].handledEvents() & on::Typed)
            connect(edit, &QLineEdit::textEdited, this, [this, index] { handle(index, on::Typed); });
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
        connect(text, &QPlainTextEdit::textChanged, this, [this, index] { handle(index, on::Change); });
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->isEditable())
            connect(combo, &QComboBox::editTextChanged, this, [this, index] { handle(index, on::Change); });
        else
            connect(combo, &QComboBox::currentIndexChanged, this, [this, index] { handle(index, on::Change); });
        connect(combo, &QComboBox::activated, this, [this, index] { handle(index, on::Click); });
        if (combo->lineEdit() && (m_table[index].handledEvents() & on::Typed))
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, index] { handle(index, on::Typed); });
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        // The state, not the tick: a grey box that becomes ticked is a change too.
        connect(box, &QCheckBox::stateChanged, this, [this, index, box](int state) {
            // a grey box shown from a stored 2 clicks on between ticked and clear only
            if (state != Qt::PartiallyChecked && box->isTristate())
                box->setTristate(false);
            handle(index, on::Click);
        });
    } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        connect(radio, &QRadioButton::toggled, this, [this, index](bool on) {
            // the option that loses the choice only follows in the mirror
            if (on)
                handle(index, on::Click);
            else
                mirror(index);
        });
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        connect(button, &QAbstractButton::toggled, this, [this, index] { handle(index, on::Click); });
    }
    // A label has no event of its own: setValue() raises its Change.
}

QWidget* RecordBinder::enterTarget(int index) const
{
    const Field& f = m_table[index];
    switch (f.enter) {
    case Enter::Stay:
    case Enter::Pass:
        return nullptr;
    case Enter::To:
        return widget(f.enterTo);
    case Enter::Next:
        for (int j = index + 1; j < m_table.size(); ++j) {
            const Field& n = m_table[j];
            if (n.page != f.page)
                return nullptr; // the last field of a page keeps the focus
            if (n.kind == Kind::Label)
                continue;
            return m_bound[j].widget;
        }
        return nullptr;
    }
    return nullptr;
}

void RecordBinder::buildEnterOrder()
{
    for (int i = 0; i < m_table.size(); ++i) {
        const Field& f = m_table[i];
        if (f.enter == Enter::Pass && !m_enterActions.contains(f.objectName()))
            continue;
        EnterOrder::Step step;
        step.field = m_bound[i].widget;
        step.next = enterTarget(i);
        step.action = m_enterActions.value(f.objectName());
        step.swallow = f.enter != Enter::Pass;
        m_enter->add(step);
    }
}

void RecordBinder::onEnter(const QString& name, std::function<void()> action)
{
    const int i = indexOf(name);
    if (i < 0)
        throw std::logic_error(("field table: no field " + name).toStdString());
    m_enterActions.insert(m_table[i].objectName(), std::move(action));
    EnterOrder::Step step;
    step.field = m_bound[i].widget;
    step.next = enterTarget(i);
    step.action = m_enterActions.value(m_table[i].objectName());
    step.swallow = m_table[i].enter != Enter::Pass;
    m_enter->add(step);
}

// ---------------------------------------------------------------------------------------

int RecordBinder::indexOf(const QString& name) const
{
    for (int i = 0; i < m_table.size(); ++i)
        if (m_table[i].objectName().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < m_table.size(); ++i)
        if (m_table[i].column.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int RecordBinder::indexOfWidget(const QObject* w) const
{
    return m_byWidget.value(w, -1);
}

QWidget* RecordBinder::widget(const QString& name) const
{
    const int i = indexOf(name);
    return i < 0 ? nullptr : m_bound[i].widget;
}

QWidget* RecordBinder::widgetTagged(int tag) const
{
    for (int i = 0; i < m_table.size(); ++i)
        if (m_table[i].tag == tag)
            return m_bound[i].widget;
    return nullptr;
}

QList<QWidget*> RecordBinder::widgets() const
{
    QList<QWidget*> out;
    for (const Bound& b : m_bound)
        out << b.widget;
    return out;
}

QVariant RecordBinder::valueAt(int index) const
{
    QWidget* w = m_bound[index].widget;
    switch (m_table[index].kind) {
    case Kind::Check:
        if (auto* box = qobject_cast<QCheckBox*>(w))
            return qint64(box->checkState() == Qt::PartiallyChecked ? 2 : box->isChecked() ? 1 : 0);
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return qint64(b->isChecked() ? 1 : 0);
        return qint64(0);
    case Kind::Option:
        if (m_table[index].coded)
            return codedOptionValue(index);
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return qint64(b->isChecked() ? -1 : 0);
        return qint64(0);
    default:
        break;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(w))
        return text->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    return QString();
}

QVariant RecordBinder::codedOptionValue(int index) const
{
    // The code of the chosen option among those sharing the column, 0 when none is chosen.
    const Field& f = m_table[index];
    for (int i = 0; i < m_table.size(); ++i) {
        const Field& o = m_table[i];
        if (o.kind != Kind::Option || !o.coded || o.row != f.row
            || o.column.compare(f.column, Qt::CaseInsensitive) != 0)
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(m_bound[i].widget); b && b->isChecked())
            return qint64(o.code);
    }
    return qint64(0);
}

void RecordBinder::putValue(int index, const QVariant& value, bool stored)
{
    Count code(m_codeSets);
    QWidget* w = m_bound[index].widget;
    const Field& f = m_table[index];
    if (f.kind == Kind::Check) {
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            const Qt::CheckState state = checkStateOf(value);
            if (box->checkState() != state)
                box->setCheckState(state); // a grey state makes the box tristate
            return;
        }
    }
    if (f.kind == Kind::Check || f.kind == Kind::Option) {
        auto* b = qobject_cast<QAbstractButton*>(w);
        if (!b)
            return;
        const bool stored = value.isValid() && !value.isNull();
        const bool on = f.coded ? stored && value.toLongLong() == f.code
                                    : stored && value.toLongLong() != 0;
        if (b->isChecked() == on)
            return;
        QButtonGroup* group = b->group();
        if (!on && group && group->exclusive()) {
            // an exclusive group lets no option go unchosen by itself
            group->setExclusive(false);
            b->setChecked(false);
            group->setExclusive(true);
        } else {
            b->setChecked(on);
        }
        return;
    }
    const QString text = textOf(value);
    // A stored value is shown as it is; text that the window puts in passes the one-line guard.
    std::optional<StoredText> asStored;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (stored)
            asStored.emplace(edit);
        // the limit is for what enters: a longer stored text is shown (and kept) whole
        if (edit->text() != text)
            edit->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        if (plain->toPlainText() != text)
            plain->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (stored && combo->lineEdit())
            asStored.emplace(combo->lineEdit());
        setComboText(combo, text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text() != text) {
            label->setText(text);
            handle(index, on::Change);
        }
    }
}

void RecordBinder::fill(const db::Record& record, int row, const db::Record* read)
{
    {
        Count quiet(m_quiet);
        show(record, row, false);
    }
    m_loaded[row] = collect(row);
    m_read[row] = read && read->isValid() ? *read : record.isValid() ? record : db::Record(*m_def);
    m_keptRead[row].clear();
    ++m_fills;
}

void RecordBinder::changesOnly(db::SaveRequest& request, int row) const
{
    request.loaded = &m_loaded.at(row);
    request.read = &m_read.at(row);
    // The options of a group, each its own column, hold the one choice together.
    QHash<QString, QStringList> groups;
    for (const Field& f : m_table)
        if (f.row == row && f.kind == Kind::Option && !f.coded && !f.group.isEmpty())
            groups[f.group] << f.column;
    for (const QStringList& columns : std::as_const(groups))
        if (columns.size() > 1)
            request.together << columns;
}

void RecordBinder::keepShownAsLoaded()
{
    for (int row = 0; row < m_shown.size(); ++row) {
        const db::Record shown = collect(row);
        // A field changed since the load was saved; one left alone was not written, and
        // its row holds what was read (a value the window shows in a form of its own).
        const db::Record& before = m_loaded[row];
        const bool byPosition = shown.def() == m_def && before.def() == m_def;
        for (int i = 0; i < m_def->columns.size(); ++i) {
            const QString& name = m_def->columns[i].name;
            const QVariant now = byPosition ? shown.at(i) : shown.get(name);
            if (!db::sameStoredValue(m_def->columns[i], now, byPosition ? before.at(i) : before.get(name)))
                m_read[row].set(name, now);
        }
        m_loaded[row] = shown;
        // another user's value kept by the save is read as stored
        for (auto it = m_keptRead[row].cbegin(); it != m_keptRead[row].cend(); ++it)
            m_read[row].set(it.key(), it.value());
        m_keptRead[row].clear();
    }
}

bool RecordBinder::showsColumn(const QString& column, int row) const
{
    for (const Field& f : m_table)
        if (f.row == row && f.column.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QVariant RecordBinder::showKept(const QString& column, const QVariant& shown, int row, const QVariant& stored)
{
    if (row < 0 || row >= m_shown.size() || !m_shown[row].contains(column))
        return {};
    int first = -1;
    {
        Count quiet(m_quiet);
        for (int i = 0; i < m_table.size(); ++i) {
            if (m_table[i].row != row || m_table[i].column.compare(column, Qt::CaseInsensitive) != 0)
                continue;
            if (first < 0)
                first = i;
            putValue(i, shown, true);
        }
    }
    const QVariant now = first >= 0 ? valueAt(first) : shown;
    for (db::Record* record : {&m_shown[row], &m_loaded[row], mirrorTarget(row)})
        if (record && record->isValid() && record->contains(column))
            record->set(column, now);
    const QVariant asStored = stored.isValid() ? stored : shown;
    m_read[row].set(column, asStored);
    m_keptRead[row].insert(column, asStored);
    return now;
}

void RecordBinder::fill(const QList<db::Record>& records)
{
    for (int r = 0; r < records.size() && r < m_shown.size(); ++r)
        fill(records[r], r);
}

void RecordBinder::show(const db::Record& record, int row, bool countsAsEdit)
{
    m_shown[row] = record.isValid() ? record : db::Record(*m_def);
    // Shown as an edit, the changes are handled as the user's would be.
    std::optional<Count> quiet;
    if (!countsAsEdit)
        quiet.emplace(m_quiet);
    for (int i = 0; i < m_table.size(); ++i) {
        const Field& f = m_table[i];
        if (f.row != row)
            continue;
        putValue(i, m_shown[row].contains(f.column) ? m_shown[row].get(f.column) : QVariant(), true);
    }
}

db::Record RecordBinder::collect(int row) const
{
    db::Record r = m_shown.at(row);
    for (int i = 0; i < m_table.size(); ++i)
        if (m_table[i].row == row)
            r.set(m_table[i].column, valueAt(i));
    return r;
}

QList<db::Record> RecordBinder::collectAll() const
{
    QList<db::Record> out;
    for (int r = 0; r < m_shown.size(); ++r)
        out << collect(r);
    return out;
}

QVariant RecordBinder::value(const QString& name) const
{
    const int i = indexOf(name);
    return i < 0 ? QVariant() : valueAt(i);
}

void RecordBinder::setValue(const QString& name, const QVariant& value)
{
    const int i = indexOf(name);
    if (i < 0)
        throw std::logic_error(("field table: no field " + name).toStdString());
    putValue(i, value);
}

void RecordBinder::fillLookupList(QComboBox* combo, const QString& lookup)
{
    const QString tableName = lookup.section(QLatin1Char('.'), 0, 0);
    const QString columnName = lookup.section(QLatin1Char('.'), 1, 1);
    // Only declared names reach the query.
    const db::TableDef& def = db::table(QStringLiteral("masterdata"), tableName);
    const db::Column* column = def.column(columnName);
    if (!column)
        throw db::DbError("列 " + columnName + " は定義されていません。", def.name);
    const QString order = def.column(QStringLiteral("ID")) ? QStringLiteral(" ORDER BY ID") : QString();
    const QList<db::Row> rows = db::Database(def.database)
        .select("SELECT \"" + column->name + "\" FROM \"" + def.name + "\"" + order);
    combo->clear();
    for (const db::Row& row : rows)
        combo->addItem(row.text(column->name));
    combo->setCurrentIndex(-1);
}

void RecordBinder::fillLookupLists()
{
    fillLookupLists([](const Field&, const db::DbError& fault) { throw fault; });
}

void RecordBinder::fillLookupLists(const ListFailed& failed)
{
    Count code(m_codeSets);
    Count quiet(m_quiet);
    for (int i = 0; i < m_table.size(); ++i)
        if (!m_table[i].lookup.isEmpty())
            if (auto* combo = qobject_cast<QComboBox*>(m_bound[i].widget)) {
                try {
                    fillLookupList(combo, m_table[i].lookup);
                } catch (const db::DbError& fault) {
                    failed(m_table[i], fault);
                }
            }
}

void RecordBinder::setChanged(bool changed)
{
    if (m_changed == changed)
        return;
    m_changed = changed;
    emit changedStateChanged(changed);
}

void RecordBinder::setMirror(MirrorTarget target, bool whileLoading)
{
    m_mirror = std::move(target);
    m_mirrorWhileLoading = whileLoading;
}

// ---------------------------------------------------------------------------------------
// Events.

bool RecordBinder::runFilter(int index)
{
    auto* edit = qobject_cast<QLineEdit*>(m_bound[index].widget);
    if (!edit)
        return false;
    switch (m_table[index].filter) {
    case Filter::None:
        return false;
    case Filter::Numeric:
        return FilterNumericText(edit);
    case Filter::Digit:
        return FilterDigitText(edit);
    case Filter::NumericGrouped:
        return FilterTextBox(edit, NumericGroupedRejectAt);
    case Filter::Custom:
        return m_table[index].rejectAt && FilterTextBox(edit, m_table[index].rejectAt);
    }
    return false;
}

db::Record* RecordBinder::mirrorTarget(int row) const
{
    return m_mirror ? m_mirror(row) : nullptr;
}

void RecordBinder::mirror(int index)
{
    if (!m_mirror || (loading() && !m_mirrorWhileLoading))
        return;
    const Field& f = m_table[index];
    if (db::Record* target = m_mirror(f.row); target && target->contains(f.column))
        target->set(f.column, valueAt(index));
}

void RecordBinder::handle(int index, int event)
{
    const Field& f = m_table[index];
    if (!(f.handledEvents() & event))
        return;
    // The filter cleans what is typed (and what code puts in, where the table says so).
    // A character it removes changes the text again, and that nested change carries on.
    if (event == on::Change && f.filter != Filter::None
        && (m_codeSets == 0 || f.filterWhileLoading) && runFilter(index))
        return;
    mirror(index);
    const QString column = f.column;
    emit fieldEvent(column, event);
    if (f.countsAsEdit && !loading() && m_holdsRecord && m_windowLeft == 0) {
        setChanged(true);
        emit edited(column);
    }
}

void RecordBinder::formatOnLeaving(int index)
{
    auto* edit = qobject_cast<QLineEdit*>(m_bound[index].widget);
    if (!edit)
        return;
    const QString formatted = FormatNumberText(edit->text(), m_table[index].format);
    if (formatted != edit->text()) {
        Count code(m_codeSets);
        edit->setText(formatted);
    }
}

void RecordBinder::leave(int index)
{
    const Field& f = m_table[index];
    // A box the user left as it was loaded (passed through it, or only looked): what the
    // leaving makes of it (its format, the window's rule on leaving) is the window's own
    // form of the loaded value, not the user's edit of it. It marks the window as the
    // window's rule says, but stands as loaded, so that a save writes nothing of it and finds
    // no change of another user's to warn of.
    const db::Column* column = m_def->column(f.column);
    const bool asLoaded = column && f.row >= 0 && f.row < m_loaded.size() && m_loaded[f.row].contains(f.column)
                          && db::sameStoredValue(*column, valueAt(index), m_loaded[f.row].get(f.column));
    emit fieldLeft(f.column);
    if (!f.format.isEmpty())
        formatOnLeaving(index);
    if (asLoaded)
        m_loaded[f.row].set(f.column, valueAt(index));
}

void RecordBinder::leaveFocused()
{
    auto* window = qobject_cast<QWidget*>(parent());
    // the focused control, or the control it belongs to (a combo's edit part)
    for (QWidget* w = window ? window->focusWidget() : nullptr; w && w != window; w = w->parentWidget()) {
        const int i = indexOfWidget(w);
        if (i >= 0) {
            leave(i);
            return;
        }
    }
}

namespace {
// The box the focus goes back to (giveFocusBack), while it goes.
QPointer<QWidget> g_focusBack;
} // namespace

void RecordBinder::giveFocusBack(QWidget* box)
{
    g_focusBack = box;
    box->setFocus(Qt::OtherFocusReason);
    g_focusBack = nullptr;
}

void RecordBinder::enter(QLineEdit* edit, bool selectAll, bool atEnd)
{
    // Made once the entry's own event is done: a click places the caret as it is handled,
    // Tab selects the whole text in the box's own handling.
    m_entry = {edit, selectAll, atEnd, ++m_entries};
    QTimer::singleShot(0, this, [this, entry = m_entries] {
        if (m_entry.serial == entry)
            takeEntry();
    });
}

void RecordBinder::takeEntry()
{
    QPointer<QLineEdit> edit = m_entry.box;
    const bool selectAll = m_entry.selectAll;
    const bool atEnd = m_entry.atEnd;
    m_entry = {};
    if (!edit)
        return;
    if (selectAll)
        edit->selectAll();
    else
        edit->deselect();
    if (atEnd)
        edit->end(false);
}

bool RecordBinder::eventFilter(QObject* watched, QEvent* event)
{
    const int i = indexOfWidget(watched);
    if (i < 0)
        return QObject::eventFilter(watched, event);
    const Field& f = m_table[i];
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (f.isTextBox() && (f.handledEvents() & on::Click))
            handle(i, on::Click);
        break;
    case QEvent::FocusIn:
        if ((f.selectOnFocus || f.caretOnFocus || f.endOnFocus) && watched != g_focusBack)
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                enter(edit, f.selectOnFocus, f.endOnFocus);
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::InputMethod:
        // typed after the entry: the entry's selection comes first
        if (m_entry.box == watched)
            takeEntry();
        break;
    case QEvent::FocusOut: {
        // The window losing the activation takes the focus too (the user clicked into
        // another window, a dialog opened over it): the field is left as ever, its format
        // and what the window makes of it run and are kept, but that is no edit of the
        // user's, who comes back to the field with the window.
        std::optional<Count> notAnEdit;
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason)
            notAnEdit.emplace(m_windowLeft);
        leave(i);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace forms
