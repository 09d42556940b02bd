// Precompiled header of the tests: the program's common Qt headers and Qt Test.
#pragma once
#include "platform/pch.h"
#ifdef __cplusplus
#include <QTest>
#include <QTemporaryDir>
#endif
