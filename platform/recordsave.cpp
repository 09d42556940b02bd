#include "platform/recordsave.h"

#include <QVarLengthArray>

#include <algorithm>
#include <optional>

namespace db {

namespace {

bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

double numberOf(const QVariant& v)
{
    if (isNull(v))
        return 0;
    switch (v.typeId()) { // a number as it is, without a text made of it
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    default:
        break;
    }
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0;
}

QString stringOf(const QVariant& v)
{
    return isNull(v) ? QString() : v.toString();
}

} // namespace

bool sameStoredValue(const Column& column, const QVariant& a, const QVariant& b)
{
    // A Null reads as a load reads it: the value the column declares for a row that holds
    // none (a label layout's design margin), else "" or 0.
    QVariant empty;
    if (isNull(a) || isNull(b))
        empty = column.emptyValue();
    const QVariant& x = isNull(a) ? empty : a;
    const QVariant& y = isNull(b) ? empty : b;
    if (column.isText())
        return stringOf(x) == stringOf(y);
    return numberOf(x) == numberOf(y);
}

namespace {

// The row a request addresses as stored now; wanted: how it was looked for, for the cause
// of a missing row.
std::optional<Row> requestedRow(Database& db, const SaveRequest& request, QString& wanted)
{
    const TableDef& def = table(db.name(), request.table);
    const Column* keyColumn = def.column(request.keyColumn);
    if (!keyColumn)
        throw DbError("列 " + request.keyColumn + " は定義されていません。", db.path());
    QString where = "\"" + keyColumn->name + "\" = ?";
    QVariantList params{request.key};
    wanted = keyColumn->name + " = " + QString::number(request.key);
    if (!request.scopeColumn.isEmpty()) {
        const Column* scope = def.column(request.scopeColumn);
        if (!scope)
            throw DbError("列 " + request.scopeColumn + " は定義されていません。", db.path());
        where += " AND \"" + scope->name + "\" = ?";
        params << request.scopeKey;
        wanted += ", " + scope->name + " = " + QString::number(request.scopeKey);
    }
    return db.selectOne("SELECT * FROM \"" + def.name + "\" WHERE " + where + " ORDER BY ID", params);
}

} // namespace

SaveOutcome writeRow(Database& db, const SaveRequest& request)
{
    SaveOutcome out;
    const TableDef& def = table(db.name(), request.table);
    if (!request.values.isValid())
        throw DbError("保存する値がありません: " + def.name, db.path());
    QString wanted;
    const auto stored = requestedRow(db, request, wanted); // (a key column not declared throws)
    const Column* keyColumn = def.column(request.keyColumn);
    if (!stored) {
        out.status = SaveOutcome::NoRow;
        out.cause = def.name + ": " + wanted;
        return out;
    }

    // Each column the save handles, by its position in the declaration: the records of the
    // table are read by position (a record of another declaration by name), the stored row
    // by the position its table gives the column.
    const int count = int(def.columns.size());
    QVarLengthArray<int, 128> columns;
    QVarLengthArray<char, 128> listed(count, 0); // 1: requested, 2: set by every save
    const auto list = [&](int i, char how) {
        if (!listed[i])
            columns.append(i);
        listed[i] = std::max(listed[i], how);
    };
    const auto place = [&](const QString& name) {
        const Column* c = def.column(name);
        if (!c)
            throw DbError("列 " + name + " は定義されていません。", db.path());
        return int(c - def.columns.constData());
    };
    // The columns the save composes are never the user's, whatever the window shows in them.
    QVarLengthArray<char, 128> derived(count, 0);
    for (const QString& name : request.derived)
        derived[place(name)] = 1;
    for (const QString& name : request.columns)
        if (const int i = place(name); !derived[i])
            list(i, 1);
    if (request.columns.isEmpty())
        for (int i = 0; i < count; ++i)
            if (def.columns[i].kind != Kind::AutoId && &def.columns[i] != keyColumn && !derived[i])
                list(i, 1);
    for (const QString& name : request.always)
        list(place(name), 2);

    // The stored row holds the table's columns as they are now (the caller's transaction read
    // the layout afresh): one another version of the program took away is not there.
    QVarLengthArray<int, 128> storedAt(count, -2); // -2: not looked for yet
    const auto storedIndex = [&](int i) {
        if (storedAt[i] == -2)
            storedAt[i] = stored->indexOf(def.columns[i].name, i);
        return storedAt[i];
    };
    const auto storedValue = [&](int i) { return stored->valueAt(storedIndex(i)); };
    const auto gone = [&](int i) { return storedIndex(i) < 0; };
    const auto valueOf = [&def](const Record& r, int i) {
        return r.def() == &def ? r.at(i) : r.get(def.columns[i].name);
    };
    const auto holds = [&def](const Record* r, int i) {
        return r && r->isValid() && (r->def() == &def || r->contains(def.columns[i].name));
    };
    // A value the user gives for a column the table no longer has cannot be saved: told, and
    // nothing of the save is written.
    const auto refuseGone = [&](int i) {
        throw DbError(AnotherVersionText(def.name, def.columns[i].name), db.path(),
                      QStringLiteral("no column ") + def.columns[i].name + QStringLiteral(" in ") + def.name);
    };
    const bool loadedMode = request.loaded && !request.wholeRow;
    const Record* asRead = request.read ? request.read : request.loaded;

    // The columns of a group the user changed count as changed by the user, each of them.
    QVarLengthArray<char, 128> touched(count, 0);
    if (loadedMode)
        for (const QStringList& group : request.together) {
            QVarLengthArray<int, 8> members;
            bool changed = false;
            for (const QString& name : group) {
                const int i = place(name);
                members.append(i);
                changed = changed
                    || !sameStoredValue(def.columns[i], valueOf(request.values, i), valueOf(*request.loaded, i));
            }
            if (changed)
                for (const int i : members)
                    touched[i] = 1;
        }

    // What becomes of each column: 1 written with the user's value, 2 another user's value
    // kept (told), 3 another user's value kept with its group (told where the user changed it).
    QVarLengthArray<char, 128> fate(count, 0);
    for (const int i : columns) {
        const Column& c = def.columns[i];
        if (c.kind == Kind::AutoId)
            continue;
        const QVariant now = valueOf(request.values, i);
        if (request.wholeRow) {
            if (gone(i)) {
                if (!sameStoredValue(c, now, QVariant()))
                    refuseGone(i);
                continue;
            }
            fate[i] = 1;
            continue;
        }
        if (loadedMode && listed[i] != 2) {
            const QVariant before = valueOf(*request.loaded, i);
            if (!touched[i] && sameStoredValue(c, now, before))
                continue; // not changed by the user, whatever the window shows
            if (gone(i))
                refuseGone(i);
            const QVariant there = storedValue(i);
            const QVariant read = valueOf(*asRead, i);
            const bool theirs = !sameStoredValue(c, there, read);
            if (sameStoredValue(c, now, there) && !(theirs && request.alikeIsChange))
                continue; // stored as it stands already, by whoever stored it
            fate[i] = theirs ? 2 : 1; // another user changed it meanwhile: theirs stays
            continue;
        }
        if (gone(i)) {
            if (listed[i] != 2 && !sameStoredValue(c, now, QVariant()))
                refuseGone(i);
            continue; // (a flag every save sets that the table no longer has)
        }
        const QVariant there = storedValue(i);
        if (sameStoredValue(c, now, there) && (listed[i] != 2 || !isNull(there)))
            continue; // (a column set by every save takes its value over a Null too)
        fate[i] = 1;
    }
    // A group whose choice another user changed meanwhile keeps theirs whole: none of its
    // options is written, so that exactly one stays chosen.
    if (loadedMode)
        for (const QStringList& group : request.together) {
            bool keeps = false;
            for (const QString& name : group)
                keeps = keeps || fate[place(name)] == 2;
            if (!keeps)
                continue;
            for (const QString& name : group) {
                const int i = place(name);
                if (gone(i))
                    continue;
                const QVariant now = valueOf(request.values, i);
                if (!sameStoredValue(def.columns[i], now, storedValue(i)))
                    fate[i] = sameStoredValue(def.columns[i], now, valueOf(*request.loaded, i)) ? 3 : 2;
                else
                    fate[i] = 0;
            }
        }

    QVarLengthArray<int, 16> written;      // in the order of the columns
    QVarLengthArray<QVariant, 16> writing; // their values
    for (const int i : columns) {
        if (fate[i] == 1) {
            written.append(i);
            writing.append(valueOf(request.values, i));
        } else if (fate[i] == 2) {
            out.kept << def.columns[i].name;
            out.keptValues.append({def.columns[i].name, storedValue(i)});
        } else if (fate[i] == 3) {
            out.keptValues.append({def.columns[i].name, storedValue(i), 0, false});
        }
    }
    const int byUser = int(written.size());
    if (request.compose) {
        QStringList names;
        for (const int i : written)
            names << def.columns[i].name;
        // a column the window composed again since it read the row is to be composed too
        if (request.loaded)
            for (int i = 0; i < count; ++i)
                if (derived[i]
                    && !sameStoredValue(def.columns[i], valueOf(request.values, i), valueOf(*request.loaded, i)))
                    names << def.columns[i].name;
        Record row = Record::fromRow(def, *stored);
        for (int k = 0; k < written.size(); ++k)
            row.set(def.columns[written[k]].name, writing[k]);
        request.compose(row, names);
        QVarLengthArray<char, 128> isWritten(count, 0);
        for (const int i : written)
            isWritten[i] = 1;
        for (int i = 0; i < count; ++i)
            if (def.columns[i].kind != Kind::AutoId && !isWritten[i] && !gone(i)
                && !sameStoredValue(def.columns[i], row.at(i), storedValue(i))) {
                written.append(i);
                writing.append(row.at(i));
            }
    }
    // The rest of the row as it ends up, where it stands otherwise than the window read it
    // (another user's change to a field the user left alone, a column composed): the window
    // shows it as stored, untold.
    if (loadedMode) {
        QVarLengthArray<char, 128> settled(count, 0);
        for (int k = 0; k < byUser; ++k)
            settled[written[k]] = 1;
        for (int i = 0; i < count; ++i)
            if (fate[i] > 1)
                settled[i] = 1;
        QVarLengthArray<int, 128> composedAt(count, -1);
        for (int k = byUser; k < written.size(); ++k)
            composedAt[written[k]] = k;
        for (int i = 0; i < count; ++i) {
            const Column& c = def.columns[i];
            if (settled[i] || c.kind == Kind::AutoId || &c == keyColumn || gone(i) || !holds(asRead, i))
                continue;
            // (a composed column also where the window shows it composed otherwise)
            const QVariant ends = composedAt[i] >= 0 ? writing[composedAt[i]] : storedValue(i);
            if (!sameStoredValue(c, ends, valueOf(*asRead, i))
                || (derived[i] && !sameStoredValue(c, ends, valueOf(request.values, i))))
                out.keptValues.append({c.name, ends, 0, false});
        }
    }
    // Null is never written: the record holds "" or 0 for a column without a value.
    QVariantMap changes;
    for (int k = 0; k < written.size(); ++k) {
        const Column& c = def.columns[written[k]];
        changes.insert(c.name, !isNull(writing[k]) ? writing[k]
                               : c.isText()       ? QVariant(QStringLiteral(""))
                                                  : QVariant(qint64(0)));
        out.written << c.name;
    }
    if (!changes.isEmpty())
        db.update(def.name, stored->num("ID"), changes);
    return out;
}

void SaveOutcome::add(const SaveOutcome& one, int request)
{
    written << one.written;
    kept << one.kept;
    for (Kept k : one.keptValues) {
        k.request = request;
        keptValues << k;
    }
}

SaveOutcome saveRow(Database& db, const SaveRequest& request)
{
    return saveRows(db, {request});
}

SaveOutcome saveRows(Database& db, const QList<SaveRequest>& requests)
{
    SaveOutcome all;
    try {
        db.transaction([&] {
            for (int i = 0; i < requests.size(); ++i) {
                const SaveRequest& request = requests[i];
                const int with = request.withRowOf;
                if (with >= i)
                    throw DbError(QStringLiteral("保存の順序が正しくありません: ") + request.table, db.path());
                SaveOutcome one;
                if (with >= 0 && all.missing.contains(with)) {
                    one.status = SaveOutcome::NoRow; // it belongs with a row that is gone
                    one.cause = request.table + ": " + requests[with].table;
                } else if (with >= 0 && request.follow) {
                    QString wanted;
                    const std::optional<Row> that = requestedRow(db, requests[with], wanted);
                    SaveRequest followed = request;
                    if (that)
                        request.follow(followed.values,
                                       Record::fromRow(table(db.name(), requests[with].table), *that));
                    one = writeRow(db, followed);
                } else {
                    one = writeRow(db, request);
                }
                all.add(one, i);
                if (one.status == SaveOutcome::NoRow) {
                    all.status = SaveOutcome::NoRow;
                    all.missing << i;
                    all.cause += (all.cause.isEmpty() ? "" : "\n") + one.cause;
                }
            }
        });
    } catch (const DbError& e) {
        SaveOutcome failed;
        failed.status = SaveOutcome::Failed;
        failed.cause = e.message();
        failed.logCause = e.logText();
        return failed;
    }
    return all;
}

} // namespace db
