#pragma once
// The one way the program writes a file it keeps: the data goes into a temporary file beside
// the target (named "<name>.miltea-" and twenty hex digits that carry a check, locked while
// it is written), every write, the flush to disk and the close are checked, and only a
// complete file takes the target's name. On any failure the previous file stays byte for
// byte and the temporary file is removed. Only a plain file is replaced: a folder in the
// target's place fails as EISDIR, a pipe, a device or a socket as ENODEV, and stays; a
// read-only file (ReadOnlyFile) stays too. A symbolic link in the target's place stays a
// link: the file it names is the one replaced (its temporary file beside it), and a link to a
// folder, a pipe, a device or a read-only file fails as that would. A file on a read-only
// mount (a file system mounted read-only, or the file itself mounted so) stays too, the write
// failing as EROFS. A link that another user put where the writer would follow it is never
// followed: below the application folder, one that belongs neither to the writer nor to the
// application folder's owner (whoever owns the folder that holds it); elsewhere, one in a
// folder others may write (its group or anyone) that belongs neither to the writer nor to the
// folder's owner. One in the target's place, on the way to it or to the file a link names
// fails the write as ForeignLink. The folder written into is reached one folder at a time,
// each step opened without following a link and asked through its descriptor, a link followed
// (where allowed) by walking what it names the same way; the folder stays open, and the
// temporary file, the copy, the rename, the removal, the date and the permissions all act
// through it or through the open file, never by name again: a folder swapped for a link
// meanwhile ends in the write refused as ForeignLink or made where it was checked.
// A replaced file keeps its permissions, owner, group and extended attributes (its ACL among
// them); a new one is made as the system makes any new file (0666 less the umask), and in a
// folder its group may write it is that group's to read and write too, in one anyone may write
// anyone's (shareWithFolderGroup). Where the
// writer may not give the new file all of these (another user's file written by a member of
// its group or through an ACL; a group the writer does not belong to; an attribute the
// writer may not set), the file is written where it stands instead: the same checks, the
// data kept in memory until the commit; then a whole copy of the file is made beside it
// ("<name>.miltea-copy-" and twenty hex digits with a check; written under a temporary
// name, given its name only when whole, flushed with its folder; its writer's, giving no one
// more than the file does and the file's owner what the file gives them), the room the new
// contents need taken where the system can, the
// file written over from its start, cut to its length, flushed and read back (writes of one
// file in place go one after the other: each holds a lock on the file for it, and one that
// finds it held waits up to InPlaceWaitMs, then fails as busy). On any failure
// the old contents go back into the file (as the copy holds them) and are read back, and
// only then is the copy removed (as it is once the new contents read back whole). A copy that cannot be made (no
// room, a folder that takes no file of the writer's) fails the write before anything of the
// file changes. A write killed in the middle leaves the file part-written and the copy
// beside it: the next write of the file and the start for the application folder
// (removeLeftovers) tell which file and where its copy is (a message and the error log; what
// the copy holds and how to put it back), and never remove it; so does a write whose old
// contents could not be put back, at once. While such a copy is there it stays the one of the
// contents before the first write that did not end: a later write of the file in place makes
// none of its own (the file may be part-written), whether it ends or not. A
// temporary file that a killed write left behind (named so, its check holding, and locked by
// no one) is removed by the next write into its folder; nothing else is.
//
// Reading a file the user chose or the program keeps goes through openForReading or
// readWhole, which keep the system's error number so that the cause can be told.
//
// (The library's own save file buffers small writes and can report success although the
// flush failed on a full disk, putting an empty file in place of the previous one.)
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <sys/stat.h>

class QFile;

class SafeFile {
public:
    explicit SafeFile(const QString& path);
    ~SafeFile(); // an uncommitted temporary file is removed
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    bool open();
    bool write(const QByteArray& data);
    // The date the file is given as its modification time at the commit, set through the
    // written file itself (never by its name); none given, or a colleague's file written where
    // it stands (only its owner may date it): the time it is written.
    void setModified(const QDateTime& when);
    // Flushes to disk, closes and puts the file in place of the target.
    bool commit();
    void cancel();
    // What failed, with the system's reason ("…: No space left on device"): what the error
    // log keeps.
    QString errorString() const { return m_error; }
    // Which way the file was used when it failed; the cause is worded for it.
    enum class Access { Write, Read };

    // The cause as a user is told it (reasonText of the error).
    QString reason() const { return reasonText(m_errno); }
    // The system's error number of the failure (ENOSPC, EACCES, …); 0 when none.
    int error() const { return m_errno; }

    // Writes data as the whole file at path; false with the cause (and the system's error
    // number) when anything failed.
    static bool writeWhole(const QString& path, const QByteArray& data, QString* cause = nullptr,
                           int* error = nullptr);
    // Opens the file at path for reading into file; a folder in the file's place fails as
    // EISDIR, a pipe or a device as ENODEV. False with what failed in the system's words
    // ("<path> を読み込めません: …") and the system's error number.
    static bool openForReading(QFile& file, const QString& path, QString* cause = nullptr,
                               int* error = nullptr);
    // Reads the whole file at path into data; false as openForReading, or when a read fails.
    static bool readWhole(const QString& path, QByteArray* data, QString* cause = nullptr,
                          int* error = nullptr);

    // The error number of a write refused because the file is read-only: its permissions give
    // the user who writes it no write permission (for the administrator, who may write any
    // file, none for anyone: 0444). Not one of the system's numbers; reasonText words it.
    static constexpr int ReadOnlyFile = 0x10000;
    // The error number of a write refused because it would follow a symbolic link that another
    // user put there (not the writer's link, nor the application folder owner's below that
    // folder, nor the owner's of a folder others may write elsewhere): such a link could lead
    // the write into any file the writer may write.
    static constexpr int ForeignLink = 0x10001;
    // How long a write in place waits for another write of the same file in place to end.
    static constexpr int InPlaceWaitMs = 10000;

    // Why the file at path cannot be replaced by a written one: EISDIR for a folder, ENODEV
    // for a pipe, a device or a socket; 0 for a plain file or nothing there.
    static int notPlainFile(const QString& path);
    // Whether nothing stands at path for a read: no file, no folder on the way, or a link that
    // names nothing. Links in a circle are something: reading them fails with ELOOP, told
    // as such, not as a missing file.
    static bool isMissing(const QString& path);
    // Why a write at path is refused before anything is written, links followed as the write
    // follows them: as notPlainFile, ReadOnlyFile for a read-only file, EROFS for one on a
    // read-only mount, ELOOP for links in a circle, ForeignLink for another user's link; 0
    // when the write may go ahead (it can still fail as it is made).
    static int refusedTarget(const QString& path);
    // Why the links a write at path would follow are refused: ForeignLink, or ELOOP for links
    // in a circle; 0 otherwise (no link, or links every write follows).
    static int linkRefusal(const QString& path);
    // Whether the file at path (where it is not there, its folder) lies on a file system
    // mounted read-only, or is itself mounted so: no permission given to it would help.
    static bool onReadOnlyMount(const QString& path);
    // Why nothing can be written at path at all: refusedTarget's causes, or, where no file
    // stands yet, why its folder takes no new one (no folder, no permission, a read-only
    // mount); 0 when a write may go ahead. Nothing is made.
    static int unwritable(const QString& path);
    // A descriptor open for appending to the plain file at path (not following a link in its
    // place; never waiting on a pipe), reached as every write reaches its file and refused as
    // refusedTarget refuses; a missing file is made in the folder the walk opened and shared as
    // shareWithFolderGroup shares it. -1 with the system's error number in *error.
    static int openForAppending(const QString& path, int* error = nullptr);
    // Removes the file at path (a link there goes itself; a folder stays), in the folder
    // reached as every write reaches its file; false with the system's error number.
    static bool removeFile(const QString& path, int* error = nullptr);
    // Removes the temporary files of writes that never ended (their process was killed) from
    // the folder: only plain files whose name this writer gave (its check holds) and that no
    // write holds locked. Copies of files that writes in place which never ended kept there
    // are told (which file, where the copy is: a message on the program's window thread, a
    // line in the error log) and stay.
    static void removeLeftovers(const QString& folder);

    // Makes the folder at path and the folders above it that are missing (a folder already
    // there is kept; one made is shared as shareWithFolderGroup shares it); false with what
    // failed in the system's words ("<path> を作成できません: …") and the system's error number:
    // a file under the folder's name fails as EEXIST, links in a circle as ELOOP, a link another
    // user put in a shared folder on the way as ForeignLink.
    static bool makeFolder(const QString& path, QString* cause = nullptr, int* error = nullptr);

    // The one rule for what the program makes in a folder an office shares: given a file or a
    // folder open as fd that the program has just made in folder, where the folder's group
    // may write in it, the new one takes the folder's group (where the maker may give it, as
    // a member of that group; the system gives it in a setgid folder) and its group may read
    // and write it (a folder: also open it), whatever the umask, so that every member of the
    // office may use it in turn. In a folder anyone may write (0777, or 1777 with the sticky
    // bit), anyone may read and write it (a folder: also open it), whatever group it has. A
    // folder its group may not write (a user's own) keeps the umask's permissions; so does a
    // new one in a group's folder that cannot take the folder's group (no other group gets
    // more), and one in a folder whose default ACL gives new files their access (it takes the
    // folder's group all the same). A database's journal takes its database's permissions.
    // The lock file, the databases, the error log, the folders and the files the writer makes
    // take it.
    static void shareWithFolderGroup(int fd, const QString& folder);
    // The same, the folder given open (as a walk opened it: also only as a place, O_PATH).
    static void shareWithFolderGroup(int fd, int folder);

    // What a user is told of a system error number, in one short line in Japanese: a full
    // disk, a missing permission (to write or to read), a read-only file system (never told as
    // a missing permission: there is none to give), a missing folder or file, a folder,
    // a file or a device in the file's or folder's place, a file in use, a failing disk, a shared
    // folder whose connection ended, whose computer cannot be reached or whose file was replaced
    // meanwhile, and a name the disk refuses by name, anything else by its number. Every file the program writes or reads tells its
    // cause through it; the error log keeps the system's own words.
    static QString reasonText(int error, Access access = Access::Write);
    // The user a file belongs to as the user is told it: the account's name, else its number.
    static QString userName(unsigned uid);

    // Tests make a step fail as a full disk would. The steps of the in-place write also make
    // every write of an existing file go in place, as a colleague's file does: while its copy
    // is made, half-way through the new contents, at the cut to length, at the flush, once
    // the file is whole (killed only); PutBackInPlace fails half-way and again while the old
    // contents are put back; InPlace fails nowhere. With kill the process is killed there
    // (SIGKILL) instead.
    enum class Fault { None, Write, Flush, CopyInPlace, WriteInPlace, CutInPlace, FlushInPlace, DoneInPlace,
                       PutBackInPlace, InPlace };
    static void setFaultForTests(Fault fault, bool kill = false);

private:
    bool fail(const QString& what, int error);
    // Removes the temporary file (its name, while it is still held) and closes it.
    void dropTemporary();
    // Gives the file written the date setModified gave, where the writer may.
    void applyModified();
    bool openInPlace(const struct stat& was);
    bool commitInPlace();
    // Keeps the copy of the file written in place (m_copy, m_old), unless copies that writes
    // of it which never ended kept are there (m_earlier: the file may be part-written; they
    // hold what it held before); the system's error number.
    int keepCopy();
    // Writes contents over the file written in place, cuts it to their length, flushes it
    // and reads it back; the system's error number, 0 when it holds them whole. first: the
    // new contents (the old ones go back otherwise).
    int writeOver(const QByteArray& contents, bool first);
    // Removes the copy: the file is whole again.
    void dropCopy();
    QString m_path;
    QByteArray m_target; // the file written: the path, or the file a link there names
    // The folder written into, open as the walk reached it, and the file's name there: the
    // temporary file, the copy and the file are made, named and removed in it.
    int m_folder = -1;
    QByteArray m_name;
    QByteArray m_temp; // (names in m_folder, as m_copy is)
    QDateTime m_modified;
    int m_fd = -1;
    // Written where the file stands (a file the writer may not give its owner, group or ACL):
    // m_fd is the file's own, m_data what goes into it at the commit.
    bool m_inPlace = false;
    QByteArray m_data;
    // The file's status when opened, a descriptor reading it, its old contents and their copy
    // beside it (named, flushed, held locked) while it is written in place.
    struct stat m_was {};
    int m_readFd = -1;
    QByteArray m_old;
    QByteArray m_copy;
    QList<QByteArray> m_earlier;
    int m_copyFd = -1;
    QString m_error;
    int m_errno = 0;
};
