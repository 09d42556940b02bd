#pragma once
// Enter moves to the next field of a fixed order. One event filter per window, driven by a
// table of fields: each entry names the field, what Enter does there (move to a field, run
// an action, or both) and whether the key is swallowed.
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

class EnterOrder : public QObject {
    Q_OBJECT
public:
    struct Step {
        QWidget* field = nullptr;
        QWidget* next = nullptr;             // gets the focus (caret at the end of its text)
        std::function<void()> action = {};   // runs first, when given
        bool swallow = true;                 // false: the field still receives the key
    };

    explicit EnterOrder(QObject* parent = nullptr) : QObject(parent) {}

    void add(const Step& step);
    void add(QWidget* field, QWidget* next) { add(Step{field, next}); }
    void addTable(std::initializer_list<Step> steps)
    {
        for (const Step& s : steps)
            add(s);
    }

    // Puts the caret at the end of a text field's text and gives it the focus.
    static void focusAtEnd(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> next;
        std::function<void()> action;
        bool swallow = true;
    };
    QHash<QObject*, Entry> m_steps;
};
