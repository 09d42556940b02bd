#include "platform/recordsave.h"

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
    if (column.isText())
        return stringOf(a) == stringOf(b);
    return numberOf(a) == numberOf(b);
}

SaveOutcome writeRow(Database& db, const SaveRequest& request)
{
    SaveOutcome out;
    const TableDef& def = table(db.name(), request.table);
    if (!request.values.isValid())
        throw DbError("保存する値がありません: " + def.name, db.path());
    const Column* keyColumn = def.column(request.keyColumn);
    if (!keyColumn)
        throw DbError("列 " + request.keyColumn + " は定義されていません。", db.path());

    QString where = "\"" + keyColumn->name + "\" = ?";
    QVariantList params{request.key};
    QString wanted = keyColumn->name + " = " + QString::number(request.key);
    if (!request.scopeColumn.isEmpty()) {
        const Column* scope = def.column(request.scopeColumn);
        if (!scope)
            throw DbError("列 " + request.scopeColumn + " は定義されていません。", db.path());
        where += " AND \"" + scope->name + "\" = ?";
        params << request.scopeKey;
        wanted += ", " + scope->name + " = " + QString::number(request.scopeKey);
    }
    const auto stored =
        db.selectOne("SELECT * FROM \"" + def.name + "\" WHERE " + where + " ORDER BY ID", params);
    if (!stored) {
        out.status = SaveOutcome::NoRow;
        out.cause = def.name + ": " + wanted;
        return out;
    }

    QStringList columns = request.columns;
    columns.removeDuplicates();
    if (columns.isEmpty())
        for (const Column& c : def.columns)
            if (c.kind != Kind::AutoId && c.name.compare(keyColumn->name, Qt::CaseInsensitive) != 0)
                columns << c.name;

    QVariantMap changes;
    for (const QString& name : columns) {
        const Column* c = def.column(name);
        if (!c)
            throw DbError("列 " + name + " は定義されていません。", db.path());
        if (c->kind == Kind::AutoId)
            continue;
        const QVariant now = request.values.get(c->name);
        const QVariant there = stored->value(c->name);
        if (request.wholeRow) {
            changes.insert(c->name, now);
            continue;
        }
        if (request.loaded) {
            const QVariant before = request.loaded->get(c->name);
            const QVariant read = request.read ? request.read->get(c->name) : before;
            if (sameStoredValue(*c, now, before)) {
                // Not changed by the user. A value the window showed otherwise than stored
                // (its own form of it) is written while nobody else changed the column.
                if (sameStoredValue(*c, before, read) || !sameStoredValue(*c, there, read)
                    || sameStoredValue(*c, now, there))
                    continue;
            } else if (!sameStoredValue(*c, there, read)) {
                out.kept << c->name; // another user changed it meanwhile: theirs stays
                out.keptValues.append({c->name, there});
                continue;
            } else if (sameStoredValue(*c, now, there)) {
                continue; // stored as it stands already
            }
        } else if (sameStoredValue(*c, now, there)) {
            continue;
        }
        changes.insert(c->name, now);
    }
    if (request.compose) {
        QStringList written;
        for (const QString& name : columns)
            if (changes.contains(def.column(name)->name))
                written << def.column(name)->name;
        Record row = Record::fromRow(def, *stored);
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            row.set(it.key(), it.value());
        request.compose(row, written);
        for (const Column& c : def.columns)
            if (c.kind != Kind::AutoId && !changes.contains(c.name)
                && !sameStoredValue(c, row.get(c.name), stored->value(c.name))) {
                changes.insert(c.name, row.get(c.name));
                columns << c.name;
            }
    }
    // Null is never written: the record holds "" or 0 for a column without a value.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        if (isNull(it.value()))
            it.value() = def.column(it.key())->isText() ? QVariant(QStringLiteral(""))
                                                        : QVariant(qint64(0));
    if (!changes.isEmpty())
        db.update(def.name, stored->num("ID"), changes);
    for (const QString& name : columns)
        if (changes.contains(def.column(name)->name))
            out.written << def.column(name)->name;
    return out;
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
                const SaveOutcome one = writeRow(db, requests[i]);
                all.written << one.written;
                all.kept << one.kept;
                for (SaveOutcome::Kept k : one.keptValues) {
                    k.request = i;
                    all.keptValues << k;
                }
                if (one.status == SaveOutcome::NoRow) {
                    all.status = SaveOutcome::NoRow;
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
