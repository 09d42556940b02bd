#pragma once
// A shared folder that goes away in the middle of a read, as an office's share does when its
// computer or the network drops: a file system of one file, served by this process through
// the kernel's FUSE device (no FUSE library), whose reads past a given offset fail, with
// the connection ended (the share gone: that read and every later one fail) or with an
// error the share answers. Only the administrator may mount: elsewhere mount() says why not.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <linux/fuse.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <fcntl.h>

class VanishingShare {
public:
    VanishingShare() = default;
    VanishingShare(const VanishingShare&) = delete;
    VanishingShare& operator=(const VanishingShare&) = delete;
    ~VanishingShare() { unmount(); }

    // Reads reaching past cut fail from the fromHit-th such read on (counted from 1): with
    // error as the share's answer, or, error 0, by the share going away.
    void failReadsPast(qint64 cut, int error, int fromHit = 1)
    {
        m_cut = cut;
        m_error = error;
        m_fromHit = fromHit;
    }

    // Mounts the share on the folder at, holding one file name with contents.
    bool mount(const QString& at, const QString& name, const QByteArray& contents, QString* why)
    {
        m_name = QFile::encodeName(name);
        m_contents = contents;
        m_fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (m_fd < 0) {
            *why = QStringLiteral("no FUSE device: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        const QByteArray options = QByteArrayLiteral("fd=") + QByteArray::number(m_fd)
            + ",rootmode=40000,user_id=0,group_id=0,allow_other";
        m_at = QFile::encodeName(at);
        if (::mount("vanishingshare", m_at.constData(), "fuse", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
            *why = QStringLiteral("no share can be mounted here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            ::close(m_fd);
            m_fd = -1;
            m_at.clear();
            return false;
        }
        m_stop = ::eventfd(0, EFD_CLOEXEC);
        m_thread = std::thread([this] { serve(); });
        return true;
    }

    void unmount()
    {
        if (m_at.isEmpty())
            return;
        ::umount2(m_at.constData(), MNT_DETACH);
        const uint64_t one = 1;
        (void)::write(m_stop, &one, sizeof one);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_stop);
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_at.clear();
    }

private:
    static constexpr uint64_t FileNode = 2;

    void reply(const fuse_in_header& in, int error, const void* body = nullptr, size_t size = 0)
    {
        QByteArray out(int(sizeof(fuse_out_header) + size), '\0');
        auto* head = reinterpret_cast<fuse_out_header*>(out.data());
        head->len = uint32_t(out.size());
        head->error = -error;
        head->unique = in.unique;
        if (size)
            std::memcpy(out.data() + sizeof(fuse_out_header), body, size);
        (void)::write(m_fd, out.constData(), size_t(out.size()));
    }

    void attributes(uint64_t node, fuse_attr& attr) const
    {
        std::memset(&attr, 0, sizeof attr);
        attr.ino = node;
        if (node == FUSE_ROOT_ID) {
            attr.mode = S_IFDIR | 0755;
            attr.nlink = 2;
        } else {
            attr.mode = S_IFREG | 0644;
            attr.nlink = 1;
            attr.size = uint64_t(m_contents.size());
            attr.blocks = (attr.size + 511) / 512;
        }
        attr.blksize = 4096;
    }

    void serve()
    {
        QByteArray buffer(FUSE_MIN_READ_BUFFER + (1 << 20), '\0');
        for (;;) {
            pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_stop, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[1].revents)
                return;
            if (!fds[0].revents)
                continue;
            const ssize_t got = ::read(m_fd, buffer.data(), size_t(buffer.size()));
            if (got < ssize_t(sizeof(fuse_in_header))) {
                if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == ENOENT))
                    continue;
                return; // unmounted
            }
            const auto& in = *reinterpret_cast<const fuse_in_header*>(buffer.constData());
            const char* body = buffer.constData() + sizeof(fuse_in_header);
            switch (in.opcode) {
            case FUSE_INIT: {
                fuse_init_out out{};
                out.major = FUSE_KERNEL_VERSION;
                out.minor = FUSE_KERNEL_MINOR_VERSION;
                out.max_write = 4096;
                reply(in, 0, &out, sizeof out);
                break;
            }
            case FUSE_LOOKUP: {
                if (m_name != QByteArray(body)) {
                    reply(in, ENOENT);
                    break;
                }
                fuse_entry_out out{};
                out.nodeid = FileNode;
                out.generation = 1;
                attributes(FileNode, out.attr);
                reply(in, 0, &out, sizeof out);
                break;
            }
            case FUSE_GETATTR: {
                fuse_attr_out out{};
                attributes(in.nodeid, out.attr);
                reply(in, 0, &out, sizeof out);
                break;
            }
            case FUSE_OPEN:
            case FUSE_OPENDIR: {
                fuse_open_out out{};
                out.fh = 1;
                out.open_flags = in.opcode == FUSE_OPEN ? FOPEN_DIRECT_IO : 0;
                reply(in, 0, &out, sizeof out);
                break;
            }
            case FUSE_READ: {
                const auto& read = *reinterpret_cast<const fuse_read_in*>(body);
                const qint64 from = qint64(read.offset);
                if (m_cut >= 0 && from + qint64(read.size) > m_cut && ++m_hits >= m_fromHit) {
                    if (from < m_cut) { // what comes before the fault is read
                        reply(in, 0, m_contents.constData() + from, size_t(m_cut - from));
                        break;
                    }
                    if (m_error == 0) { // the share goes: this read and all after it fail
                        ::close(m_fd);
                        m_fd = -1;
                        return;
                    }
                    reply(in, m_error);
                    break;
                }
                const qint64 size = qBound<qint64>(0, m_contents.size() - from, qint64(read.size));
                reply(in, 0, m_contents.constData() + qMin<qint64>(from, m_contents.size()), size_t(size));
                break;
            }
            case FUSE_READDIR:
            case FUSE_RELEASE:
            case FUSE_RELEASEDIR:
            case FUSE_FLUSH:
                reply(in, 0);
                break;
            case FUSE_STATFS: {
                fuse_statfs_out out{};
                out.st.bsize = 4096;
                out.st.namelen = 255;
                reply(in, 0, &out, sizeof out);
                break;
            }
            case FUSE_FORGET:
            case FUSE_BATCH_FORGET:
            case FUSE_INTERRUPT:
                break; // answered by nothing
            case FUSE_DESTROY:
                return;
            default:
                reply(in, ENOSYS);
            }
        }
    }

    QByteArray m_at;
    QByteArray m_name;
    QByteArray m_contents;
    int m_fd = -1;
    int m_stop = -1;
    std::thread m_thread;
    qint64 m_cut = -1;
    int m_error = 0;
    int m_fromHit = 1;
    int m_hits = 0;
};
