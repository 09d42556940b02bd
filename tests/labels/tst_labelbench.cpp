// How long the label window takes with many recipients (QBENCHMARK; nothing is timed
// against a limit): the return from the chooser with 1,000 recipients on a 3 x 8 sheet,
// a page turn, printing the 42 sheets into a PDF file, drawing a sheet of long names and
// addresses in the preview, and 印刷 for 1,000 long recipients: from the click to the question
// (answered いいえ), and from the click to the finished PDF the first time and again. Run with
// -callgrind (under valgrind --tool=callgrind or not), each figure is the instructions the
// program ran for it.
#include "labelfixture.h"

#include "platform/printer.h"
#include "support/drawnvalues.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <limits>

using namespace labeltest;

class TestLabelBench : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_app = std::make_unique<TestApp>();
        // The print's progress shows after a second: counted in instructions under callgrind,
        // which runs the program many times slower, it would show where it does not on a
        // desk and count what a desk does not do.
        DMLabelForm::setProgressDelay(std::numeric_limits<int>::max());
        m_window = openLabels(m_app->ctx());
        emit child<QComboBox>(m_window, "DMCombo")->activated(2);
        // A chooser's order: postcodes out of order, many equal.
        for (int i = 0; i < 1000; ++i)
            m_list << recipient(QStringLiteral("R%1").arg(i), QString::number(1000000 + (i * 7919) % 500),
                                QStringLiteral("東京都千代田区千代田"), QStringLiteral("%1-1").arg(i));
    }
    void cleanupTestCase()
    {
        WindowRegistry::closeAll();
        m_app.reset();
    }

    void returnFromTheChooser()
    {
        QBENCHMARK {
            m_window->takeChosenRecipients(m_list);
        }
        QCOMPARE(m_window->model().pageCount, 42);
    }

    void pageTurn()
    {
        QBENCHMARK {
            click(m_window, "NextBtn");
            click(m_window, "BackBtn");
        }
        QCOMPARE(m_window->model().currentPage, 1);
    }

    void printIntoPdf()
    {
        const QString pdf = m_app->path("bench.pdf");
        SetPrintTarget({false, pdf});
        QBENCHMARK_ONCE {
            QFile::remove(pdf);
            Prompt::queueAnswer(msg::Yes);
            click(m_window, "PrnBtn");
            QVERIFY(runUntil([&pdf] { return QFile::exists(pdf); }));
        }
        QProcess info;
        info.start("pdfinfo", {pdf});
        info.waitForFinished(-1);
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+42\\n")));
        SetPrintTarget(PrintTarget{});
    }

    void drawLongTexts()
    {
        // 24 labels of names, companies and buildings of 20 to 30 characters, each laid out
        // over further lines: the whole sheet drawn as the screen shows it
        drawn::Draw d(93);
        QList<DmRecipient> list;
        for (int i = 0; i < 24; ++i) {
            DmRecipient r = recipient(d.labelName(20, 30), QStringLiteral("100-%1").arg(1000 + i),
                                      QStringLiteral("東京都"), d.address(45), d.office(30), d.labelName(20, 30));
            list << r;
        }
        m_window->takeChosenRecipients(list);
        QWidget* sheet = child<QWidget>(m_window, "PicDoc");
        QBENCHMARK {
            sheet->grab();
        }
    }

    // 1,000 recipients of long names, companies and addresses, each laid out over further
    // lines: the layouts are made after the click, before the question.
    void clickToQuestion()
    {
        m_window->takeChosenRecipients(longRecipients(m_seed++)); // new texts for each round
        Prompt::reset();
        Prompt::queueAnswer(msg::No);
        QBENCHMARK_ONCE {
            click(m_window, "PrnBtn");
            QVERIFY(runUntil([] { return Prompt::pendingAnswers() == 0; }));
        }
        QCOMPARE(Prompt::last().text, QStringLiteral("印刷を行います。　よろしいですか？"));
    }

    void clickToPdf_data()
    {
        QTest::addColumn<bool>("again");
        QTest::newRow("first") << false; // recipients laid out for the first time
        QTest::newRow("again") << true;  // the same recipients printed a second time
    }
    void clickToPdf()
    {
        QFETCH(bool, again);
        m_window->takeChosenRecipients(longRecipients(m_seed++));
        const QString pdf = m_app->path("long.pdf");
        SetPrintTarget({false, pdf});
        if (again) {
            QFile::remove(pdf);
            Prompt::reset();
            print(m_window);
        }
        QFile::remove(pdf);
        Prompt::reset();
        Prompt::queueAnswer(msg::Yes);
        QBENCHMARK_ONCE {
            click(m_window, "PrnBtn");
            QVERIFY(runUntil([&pdf] { return QFile::exists(pdf); }));
        }
        QVERIFY(QTest::qWaitFor([] { return Prompt::pendingAnswers() == 0; }));
        SetPrintTarget(PrintTarget{});
    }

private:
    // The program's own event loop runs until the condition holds (a test's wait would sleep
    // between its looks, and the print is prepared in many steps of that loop).
    [[nodiscard]] static bool runUntil(const std::function<bool()>& done)
    {
        QEventLoop loop;
        QTimer look;
        look.setInterval(0);
        QDeadlineTimer deadline(600000);
        bool held = false;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            held = done();
            if (held || deadline.hasExpired())
                loop.quit();
        });
        look.start();
        loop.exec();
        return held;
    }

    static QList<DmRecipient> longRecipients(quint32 seed)
    {
        drawn::Draw d(seed);
        QList<DmRecipient> list;
        for (int i = 0; i < 1000; ++i)
            list << recipient(d.labelName(20, 30), QStringLiteral("100-%1").arg(1000 + i % 9000),
                              QStringLiteral("東京都"), d.address(45), d.office(30), d.labelName(20, 30));
        return list;
    }

    std::unique_ptr<TestApp> m_app;
    quint32 m_seed = 400;
    QPointer<DMLabelForm> m_window;
    QList<DmRecipient> m_list;
};

QTEST_MAIN(TestLabelBench)
#include "tst_labelbench.moc"
