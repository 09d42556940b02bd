#pragma once
// A colleague who swaps a folder of his in the office's folder for a link of his, over and
// over (renameat2 with RENAME_EXCHANGE), while a member writes into the folder: a copy of the
// test program started with the two names in its environment swaps them, as the user it is
// started as (setpriv), until its input ends, at most SwapLimit times and for SwapSeconds.
// Also a snapshot of a folder (each entry's kind, owner, permissions, date and bytes), to judge that
// a member's private folder stayed byte for byte, and the set-up's way of giving a file or a
// folder its owner, group and permissions.
//
// Included by the test files whose writes meet such a swap: the copy's part runs before the
// test's own main.

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folderswap {

inline constexpr char Variable[] = "MILTEA_TEST_SWAP_FOLDERS";
inline constexpr long SwapLimit = 50'000'000;
inline constexpr int SwapSeconds = 300;

// The copy's part: the swaps, then how many there were on its output.
[[maybe_unused]] static const bool copySwaps = [] {
    const QByteArray names = qgetenv(Variable);
    if (names.isEmpty())
        return false;
    const QByteArray first = names.left(names.indexOf('\n'));
    const QByteArray second = names.mid(names.indexOf('\n') + 1);
    QElapsedTimer running;
    running.start();
    long swaps = 0;
    for (; swaps < SwapLimit && running.elapsed() < SwapSeconds * 1000; ++swaps) {
        if (::renameat2(AT_FDCWD, first.constData(), AT_FDCWD, second.constData(), RENAME_EXCHANGE) != 0) {
            std::fprintf(stdout, "failed %s\n", std::strerror(errno));
            std::fflush(stdout);
            ::_exit(2);
        }
        if (swaps == 0) {
            std::fputs("swapping\n", stdout);
            std::fflush(stdout);
        }
        pollfd input{0, POLLIN, 0};
        if (swaps % 64 == 0 && ::poll(&input, 1, 0) > 0)
            break; // input ended (or anything said): stop
    }
    std::fprintf(stdout, "%ld\n", swaps);
    std::fflush(stdout);
    ::_exit(0);
}();

// A colleague's swaps going on in another process as the user `user` (a member of the office
// group 5000) while the object lives, or until stop().
class Swapper {
public:
    // False with why when the swaps did not start.
    bool start(const QString& setpriv, uint user, const QString& first, const QString& second, QString* why)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(Variable), first + '\n' + second);
        m_process.setProcessEnvironment(env);
        m_process.start(setpriv, {QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(user),
                                  QStringLiteral("--groups=5000"), QStringLiteral("--"),
                                  QCoreApplication::applicationFilePath()});
        const bool swapping = m_process.waitForReadyRead(120000) && m_process.readLine().startsWith("swapping");
        if (!swapping)
            *why = QStringLiteral("no swaps: %1 %2")
                       .arg(QString::fromLocal8Bit(m_process.readAll()), QString::fromLocal8Bit(m_process.readAllStandardError()));
        return swapping;
    }
    // Ends the swaps: how many there were (-1 where the copy did not tell).
    long stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_swaps;
        m_process.write("stop\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(120000))
            m_process.kill();
        bool ok = false;
        const long swaps = m_process.readAll().trimmed().toLong(&ok);
        m_swaps = ok ? swaps : -1;
        return m_swaps;
    }
    ~Swapper()
    {
        stop();
    }

private:
    QProcess m_process;
    long m_swaps = -1;
};

// Gives the file or folder at path the owner user, the group and the permissions mode; false
// where it cannot (only the administrator may give another user's).
inline bool give(const QString& path, uint user, uint group, int mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), user, group) == 0 && ::chmod(name.constData(), mode_t(mode)) == 0;
}

// What stands in the folder: each entry's kind and permissions, owner and group, date, and
// what it holds (a link: what it names; a file: its bytes' digest).
inline QMap<QString, QString> snapshotOf(const QString& folder)
{
    QMap<QString, QString> entries;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = folder + '/' + name;
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            entries.insert(name, QStringLiteral("gone"));
            continue;
        }
        QString what = QStringLiteral("%1 %2:%3 %4.%5 ")
                           .arg(st.st_mode, 0, 8)
                           .arg(st.st_uid)
                           .arg(st.st_gid)
                           .arg(qint64(st.st_mtim.tv_sec))
                           .arg(qint64(st.st_mtim.tv_nsec));
        if (S_ISLNK(st.st_mode)) {
            what += QFile::symLinkTarget(path);
        } else if (S_ISREG(st.st_mode)) {
            QFile file(path);
            what += file.open(QIODevice::ReadOnly)
                ? QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex())
                : QStringLiteral("unreadable");
        }
        entries.insert(name, what);
    }
    return entries;
}

} // namespace folderswap
