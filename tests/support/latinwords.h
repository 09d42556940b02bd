#pragma once
// What a message shows of a library's or the system's own words: the words of Latin letters
// it holds (two letters or more), but those of the texts it may name as they are (a file's
// path, a server's own reply, a phrase the program's peers look for).

#include <QRegularExpression>
#include <QString>
#include <QStringList>

inline QStringList latinWords(QString text, const QStringList& namedAsTheyAre = {})
{
    for (const QString& named : namedAsTheyAre)
        text.remove(named);
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QStringList words;
    for (auto it = word.globalMatch(text); it.hasNext();)
        words << it.next().captured();
    return words;
}
