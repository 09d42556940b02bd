#pragma once
// The colour palette "選択色": fifteen colours in three rows of five and a sample. A click
// shows the colour in the sample and takes its code; 摘要 hands both back, ｷｬﾝｾﾙ or any key
// answers -1. 摘要 waits for a click in this opening: without one there is nothing to hand
// back. The code of the last click is kept while the program runs.

#include <QColor>
#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

class ColorSplash : public QDialog {
    Q_OBJECT
public:
    explicit ColorSplash(QWidget* parent = nullptr);

    // The answer: the colour and its code, or the code -1 when cancelled.
    QColor pickedColor() const { return m_picked; }
    int pickedColorCode() const { return m_answerCode; }

    // The code of the last click, kept from one opening to the next.
    static int lastCode();

    void ColorPalet_Click(int index);
    void OKBtn_Click();
    void CloseBtn_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_sample = nullptr; // Label1
    QPushButton* m_ok = nullptr;
    QColor m_picked;
    int m_answerCode = -1;
};
