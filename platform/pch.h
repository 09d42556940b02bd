// Precompiled header: the Qt headers that most source files include, and no more. A
// header used by a few files only is cheaper included where it is used.
#pragma once
#ifdef __cplusplus
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <stdexcept>
#endif
