#pragma once
// A write of another copy of the program through the safe writer, going on or killed: a copy
// of the test program started with the target in its environment opens the temporary file
// for it, writes half a file, says so on its output and waits. Killed (-9) it leaves its
// temporary file behind, as a write of the program killed mid-way does.
//
// Included by one test file only: the copy's part runs before the test's own main.

#include "platform/safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace otherwrite {

inline constexpr char TargetVariable[] = "MILTEA_TEST_WRITE_AND_WAIT";

// The copy's part: the write, then a wait that only a kill (or its input's end) ends.
[[maybe_unused]] static const bool copyWrites = [] {
    const QString target = qEnvironmentVariable(TargetVariable);
    if (target.isEmpty())
        return false;
    SafeFile file(target);
    if (!file.open() || !file.write("half a file"))
        ::_exit(3);
    std::fputs("writing\n", stdout);
    std::fflush(stdout);
    char c = 0;
    while (::read(0, &c, 1) > 0) {
    }
    ::_exit(0); // the temporary file stays, as after a kill
}();

// Writes going on in other processes, one per target, each holding its temporary file
// locked; kill() ends them as a kill -9 does.
class Writes {
public:
    // False with the copy's errors when one did not get to write.
    bool start(const QString& target, QString* why = nullptr)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(TargetVariable), target);
        process->setProcessEnvironment(env);
        process->start(QCoreApplication::applicationFilePath(), {});
        const bool writing = process->waitForReadyRead(120000) && process->readLine().startsWith("writing");
        if (!writing && why)
            *why = QStringLiteral("no write into %1: %2").arg(target, QString::fromLocal8Bit(process->readAllStandardError()));
        m_processes.push_back(std::move(process));
        return writing;
    }
    void kill()
    {
        for (const auto& process : m_processes) {
            process->kill();
            process->waitForFinished(120000);
        }
        m_processes.clear();
    }
    ~Writes() { kill(); }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// The names of the temporary files in folder beside the file name (the writer's names all
// start with it, unless the name is too long to leave room for the mark).
inline QStringList temporariesOf(const QString& folder, const QString& name)
{
    return QDir(folder).entryList({name + QStringLiteral(".miltea-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

// Another program holding a file open for reading, as long as the object lives.
class Reading {
public:
    // False when the program did not get the file open.
    bool open(const QString& path)
    {
        m_reader.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 3<\"$0\"; echo open; exec cat"), path});
        return m_reader.waitForReadyRead(60000);
    }
    ~Reading()
    {
        m_reader.kill();
        m_reader.waitForFinished(60000);
    }

private:
    QProcess m_reader;
};

} // namespace otherwrite
