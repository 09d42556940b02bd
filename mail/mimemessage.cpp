/*
 * Reads the compose window's recipient and From texts into addresses and builds the complete MIME
 * message that goes to the server. ParseRecipients splits the TAB-joined text into To, Cc and Bcc
 * groups through itemAddress. BuildMessage writes the Date, From, To/Cc, Subject and Message-ID
 * headers, then either one base64 text part or a multipart/mixed body with one base64 part per
 * attachment. Header texts that are not plain printable ASCII go through EncodedWords. Bcc
 * addresses reach only Recipients::envelope, never a header.
 */
#include "mail/mimemessage.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

namespace mime {

namespace {

// Drops one "<" at the start and one ">" at the end of an item that is not "Name<addr>".
QString strippedBrackets(QString s)
{
    // Trimming first lets surrounding spaces not hide the brackets: " <a@x> " becomes "a@x"; only
    // one bracket at each end is removed.
    s = s.trimmed();
    if (s.startsWith(QLatin1Char('<')))
        s = s.mid(1);
    if (s.endsWith(QLatin1Char('>')))
        s.chop(1);
    return s.trimmed();
}

// "Sales <s@x>" gives name "Sales" and address "s@x"; a name in double quotes loses them; "<s@x>"
// gives only the address; anything else is the whole item with its outer brackets stripped.
MailAddress itemAddress(const QString& item)
{
    const qsizetype lt = item.indexOf(QLatin1Char('<'));
    // The ">" is searched only after the "<", so a ">" standing before it does not count.
    const qsizetype gt = lt < 0 ? -1 : item.indexOf(QLatin1Char('>'), lt + 1);
    if (lt > 0 && gt > lt) {
        QString name = item.left(lt).trimmed();
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2).trimmed();
        return {name, item.mid(lt + 1, gt - lt - 1).trimmed()};
    }
    // Whatever follows the ">" of "<addr>" is dropped.
    if (lt == 0 && gt > 0)
        return {QString(), item.mid(1, gt - 1).trimmed()};
    // Also covers an unclosed "<a@x", which becomes "a@x".
    return {QString(), strippedBrackets(item)};
}

bool isAtext(QChar c)
{
    // Non-ASCII is rejected first because isLetterOrNumber would accept non-ASCII letters.
    if (c.unicode() >= 128)
        return false;
    if (c.isLetterOrNumber())
        return true;
    return QByteArrayView("!#$%&'*+-/=?^_`{|}~").contains(char(c.unicode()));
}

bool printableAscii(const QString& s)
{
    // Only 0x20 to 0x7e pass; an empty text passes.
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// A display name as a header phrase: plain words, a quoted string, or encoded words.
QByteArray phrase(const QString& name)
{
    // A literal "=?" could be read as the start of an encoded word, so such a name is encoded too.
    if (!printableAscii(name) || name.contains(QLatin1String("=?")))
        return EncodedWords(name);
    // An empty name is not plain and comes out as the quoted empty string.
    bool plain = !name.isEmpty();
    for (QChar c : name)
        if (!isAtext(c) && c != QLatin1Char(' '))
            plain = false;
    if (plain)
        return name.toLatin1();
    // Backslash and quote are escaped inside the quotes: a name with a comma, such as "Sales,
    // East", is sent as "\"Sales, East\"".
    QByteArray q = name.toLatin1();
    q.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + q + '"';
}

QByteArray addressField(const MailAddress& a)
{
    if (a.name.isEmpty())
        return a.address.toUtf8();
    return phrase(a.name) + " <" + a.address.toUtf8() + '>';
}

QByteArray addressList(const QList<MailAddress>& list)
{
    QByteArray out;
    for (const MailAddress& a : list) {
        // Each address after the first goes on a folded continuation line (CRLF and a space).
        if (!out.isEmpty())
            out += ",\r\n ";
        out += addressField(a);
    }
    return out;
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // Room for a CRLF per 76-character line; 200 base64 characters give lines of 76, 76 and 48.
    // Empty data gives an empty result.
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        out += b64.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

QByteArray crlfText(QString text)
{
    // CRLF becomes LF first so it is not doubled, then a lone CR becomes LF, then every LF becomes
    // CRLF: "a\r\nb\rc" ends as "a\r\nb\r\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text.toUtf8();
}

QByteArray subjectField(const QString& subject)
{
    // Line breaks never start a second header: the subject stays one line.
    QString s = subject;
    // Each run of CR and LF becomes a single space.
    s.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    s.remove(QChar(0));
    // With "Subject: " in front, 66 characters keep the line at 75; a longer or non-ASCII subject
    // is encoded, which folds it.
    if (printableAscii(s) && !s.contains(QLatin1String("=?")) && s.size() <= 66)
        return s.toLatin1();
    return EncodedWords(s);
}

// RFC 2231 parameter value, split into continuations of about 60 characters.
QByteArray rfc2231Param(const QByteArray& name, const QString& value)
{
    // Besides letters and digits, only these bytes stay literal; every other byte, each byte of a
    // multibyte character included, becomes %XX in upper-case hex, so a space becomes %20.
    const QByteArray keep = "!#$&+-.^_`|~";
    // The first piece starts with the charset and an empty language.
    QList<QByteArray> pieces{QByteArray("UTF-8''")};
    for (char ch : value.toUtf8()) {
        const uchar c = uchar(ch);
        QByteArray enc;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || keep.contains(char(c)))
            enc = QByteArray(1, char(c));
        else
            enc = '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        // A %XX triple is never split between pieces, though the bytes of one character can be.
        if (pieces.last().size() + enc.size() > 60)
            pieces << QByteArray();
        pieces.last() += enc;
    }
    // One piece gives filename*=UTF-8''...; more give filename*0*=..., filename*1*=... on folded
    // lines.
    if (pieces.size() == 1)
        return name + "*=" + pieces.first();
    QByteArray out;
    for (int i = 0; i < pieces.size(); ++i) {
        if (i)
            out += ";\r\n ";
        out += name + '*' + QByteArray::number(i) + "*=" + pieces[i];
    }
    return out;
}

QByteArray quotedNameParam(const QString& fileName)
{
    // Printable ASCII is quoted with the same escapes as a phrase; anything else is encoded words
    // inside the quotes.
    if (printableAscii(fileName) && !fileName.contains(QLatin1String("=?"))) {
        QByteArray q = fileName.toLatin1();
        q.replace('\\', "\\\\").replace('"', "\\\"");
        return "name=\"" + q + '"';
    }
    return "name=\"" + EncodedWords(fileName) + '"';
}

// The type of an attachment from its content; the file name only refines a type the
// content already shows (a .xlsx is a zip, a .csv is text).
QByteArray contentType(const Attachment& a)
{
    // One database serves every call.
    static const QMimeDatabase db;
    const QMimeType byData = db.mimeTypeForData(a.content);
    const QList<QMimeType> byName = db.mimeTypesForFileName(a.fileName);
    QMimeType chosen = byData;
    // A name type wins only when it inherits from the type the content shows and that type is not
    // octet-stream, so a file name alone never changes what the content shows.
    for (const QMimeType& t : byName)
        if (t.isValid() && byData.isValid() && t != byData && t.inherits(byData.name())
            && byData.name() != QLatin1String("application/octet-stream")) {
            chosen = t;
            break;
        }
    // An unknown or default type is sent as application/octet-stream.
    if (!chosen.isValid() || chosen.isDefault())
        return "application/octet-stream";
    QByteArray name = chosen.name().toLatin1();
    // Text types get the charset the attachment is assumed to be in.
    if (name.startsWith("text/"))
        name += "; charset=UTF-8";
    return name;
}

QByteArray messageIdDomain(const QString& address)
{
    static const QRegularExpression domain(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    // The part after the last "@"; without an "@" the whole address, which the check below then
    // turns into "localhost".
    const QString d = address.mid(address.lastIndexOf(QLatin1Char('@')) + 1);
    return address.contains(QLatin1Char('@')) && domain.match(d).hasMatch() ? d.toLatin1()
                                                                            : QByteArray("localhost");
}

} // namespace

QStringList Recipients::envelope() const
{
    QStringList out;
    QSet<QString> seen;
    // Duplicates are compared without case; the first spelling met, in the order To, Cc, Bcc, is
    // kept.
    for (const QList<MailAddress>* group : {&to, &cc, &bcc})
        for (const MailAddress& a : *group)
            if (!seen.contains(a.address.toLower())) {
                seen.insert(a.address.toLower());
                out << a.address;
            }
    return out;
}

Recipients ParseRecipients(const QString& text)
{
    QString whole = text.trimmed();
    // The wrapping is removed only when the text holds exactly one "<" and one ">", both at its
    // ends: "<a@x\tcc\tb@y>" gives To a@x and Cc b@y.
    if (whole.startsWith(QLatin1Char('<')) && whole.endsWith(QLatin1Char('>'))
        && whole.count(QLatin1Char('<')) == 1 && whole.count(QLatin1Char('>')) == 1)
        whole = whole.mid(1, whole.size() - 2);
    Recipients r;
    QList<MailAddress>* group = &r.to;
    for (const QString& raw : whole.split(QLatin1Char('\t'))) {
        const QString item = raw.trimmed();
        // A marker may be written with brackets, such as "<cc>".
        const QString bare = strippedBrackets(item);
        if (bare.compare(QLatin1String("cc"), Qt::CaseInsensitive) == 0) {
            group = &r.cc;
            continue;
        }
        if (bare.compare(QLatin1String("bcc"), Qt::CaseInsensitive) == 0) {
            group = &r.bcc;
            continue;
        }
        const MailAddress a = itemAddress(item);
        // Items whose address comes out empty, empty items between two TABs among them, are
        // skipped.
        if (!a.address.isEmpty())
            group->append(a);
    }
    return r;
}

MailAddress ParseFrom(const QString& from)
{
    const qsizetype lt = from.indexOf(QLatin1Char('<'));
    if (lt < 0)
        return {QString(), from.trimmed()};
    const qsizetype gt = from.indexOf(QLatin1Char('>'), lt + 1);
    // Without a ">" the address is everything after "<"; unlike itemAddress, quotes around the
    // name stay.
    const QString address = gt < 0 ? from.mid(lt + 1) : from.mid(lt + 1, gt - lt - 1);
    return {from.left(lt).trimmed(), address.trimmed()};
}

bool HasLineBreakOrNul(const QString& s)
{
    for (QChar c : s)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0)
            return true;
    return false;
}

QByteArray EncodedWords(const QString& text)
{
    // At most 39 bytes per word keeps each word, with a header name before it, within 76
    // characters; a word never splits a character.
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    qsizetype i = 0;
    // A do-while, so an empty text still yields one empty word.
    do {
        // 39 bytes encode to 52 base64 characters; with the 12-character wrapper a word is 64
        // long.
        qsizetype n = qMin<qsizetype>(39, utf8.size() - i);
        // The cut moves back while it lands on a UTF-8 continuation byte (10xxxxxx), so it falls
        // at the start of a character.
        while (i + n < utf8.size() && n > 0 && (uchar(utf8[i + n]) & 0xC0) == 0x80)
            --n;
        // Every word after the first goes on a folded continuation line.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + utf8.mid(i, n).toBase64() + "?=";
        i += n;
    } while (i < utf8.size());
    return out;
}

QByteArray MailDate(const QDateTime& when)
{
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = when.date();
    const QTime t = when.time();
    // offsetFromUtc is in seconds; +540 minutes prints "+0900", -210 prints "-0330".
    const int offset = when.offsetFromUtc() / 60;
    const int absOffset = qAbs(offset);
    // dayOfWeek counts Monday as 1, hence the minus one.
    return QByteArray(days[d.dayOfWeek() - 1]) + ", " + QByteArray::number(d.day()) + ' '
        + months[d.month() - 1] + ' ' + QByteArray::number(d.year()) + ' '
        + t.toString(QStringLiteral("hh:mm:ss")).toLatin1() + ' ' + (offset < 0 ? '-' : '+')
        + QByteArray::number(absOffset / 60).rightJustified(2, '0')
        + QByteArray::number(absOffset % 60).rightJustified(2, '0');
}

QByteArray BuildMessage(const MailAddress& from, const Recipients& recipients,
                        const QString& subject, const QString& body,
                        const QList<Attachment>& attachments, const QDateTime& now)
{
    QByteArray m;
    m += "Date: " + MailDate(now) + "\r\n";
    m += "From: " + addressField(from) + "\r\n";
    if (!recipients.to.isEmpty())
        m += "To: " + addressList(recipients.to) + "\r\n";
    if (!recipients.cc.isEmpty())
        m += "Cc: " + addressList(recipients.cc) + "\r\n";
    // With only Bcc addresses, an empty group stands in the To header.
    if (recipients.to.isEmpty() && recipients.cc.isEmpty())
        m += "To: undisclosed-recipients:;\r\n";
    m += "Subject: " + subjectField(subject) + "\r\n";
    // A random UUID as 32 hex digits, the send time in milliseconds and the sender's domain make
    // the ID.
    m += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::Id128) + '.'
        + QByteArray::number(now.toMSecsSinceEpoch()) + '@' + messageIdDomain(from.address)
        + ">\r\n";
    m += "MIME-Version: 1.0\r\n";

    const QByteArray textPart = "Content-Type: text/plain; charset=UTF-8\r\n"
                                "Content-Transfer-Encoding: base64\r\n\r\n"
        + base64Lines(crlfText(body));
    // Without attachments the text part's headers become the message's own.
    if (attachments.isEmpty())
        return m + textPart;

    // Boundary lines start with "--" and the boundary holds "_"; neither appears in base64, so no
    // encoded line can match it.
    const QByteArray boundary = "=_part_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16)
        + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    m += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"\r\n\r\n";
    m += "This is a multi-part message in MIME format.\r\n";
    m += "--" + boundary + "\r\n" + textPart;
    for (const Attachment& a : attachments) {
        m += "--" + boundary + "\r\n";
        // The name goes both in Content-Type and, RFC 2231-encoded, in Content-Disposition.
        m += "Content-Type: " + contentType(a) + ";\r\n " + quotedNameParam(a.fileName) + "\r\n";
        m += "Content-Transfer-Encoding: base64\r\n";
        m += "Content-Disposition: attachment;\r\n " + rfc2231Param("filename", a.fileName)
            + "\r\n\r\n";
        m += base64Lines(a.content);
    }
    // The closing delimiter ends the multipart body.
    m += "--" + boundary + "--\r\n";
    return m;
}

} // namespace mime
