// The settings file parser: any bytes are read without a crash, and what the
// parser keeps is written back in a form that reads again to the same tree.
#include "FuzzCheck.h"
#include "platform/registry/RegFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Bytes read as from a file, at most 13 a read.
class TrickleSource : public RegFile::TextSource
{
public:
    explicit TrickleSource(const QByteArray& bytes) : m_bytes(bytes) {}
    qint64 OffsetOf(QByteArrayView bytes) const override
    {
        const qint64 at = bytes.data() - m_bytes.constData();
        return at >= 0 && at + bytes.size() <= m_bytes.size() ? at : -1;
    }
    qint64 ReadAt(qint64 offset, char* into, qint64 size) const override
    {
        const qint64 n = std::max<qint64>(0, std::min<qint64>({size, 13, m_bytes.size() - offset}));
        std::memcpy(into, m_bytes.constData() + offset, size_t(n));
        return n;
    }

private:
    const QByteArray m_bytes; // shares the parsed bytes: the same addresses
};

// Looks every kept name up again: the lookups are what the program uses.
void checkLookups(const RegFile::RegNode& node)
{
    for (const RegFile::RegValue& v : node.values()) FUZZ_CHECK(node.value(v.name) != nullptr);
    for (const RegFile::RegNode& c : node.children()) {
        FUZZ_CHECK(node.child(c.name()) == &c);
        checkLookups(c);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Read as the store reads a mapped file: from bytes the array does not
    // own, held only by what the tree keeps of them once read.
    auto held = std::make_shared<const QByteArray>(bytes);
    // The same bytes to be had apart too, as the mapped file's, read a few at
    // a time so that lines are cut between reads.
    const auto source = std::make_shared<const TrickleSource>(*held);
    const RegFile::ParseResult first =
        RegFile::Parse(QByteArray::fromRawData(held->constData(), held->size()), held, source);
    held.reset();
    // Written before anything is looked up: the text kept unread is checked then.
    const QByteArray before = RegFile::Serialise(first.root);
    checkLookups(first.root);
    FUZZ_CHECK(RegFile::Serialise(first.root) == before);

    const QByteArray written = RegFile::Serialise(first.root);
    const RegFile::ParseResult again = RegFile::Parse(written);
    if (again.problemCount != 0)
        std::fprintf(stderr, "%s\n%s\n", written.constData(), again.problems.join(u'\n').toUtf8().constData());
    FUZZ_CHECK(again.problemCount == 0 && again.problems.isEmpty());
    FUZZ_CHECK(RegFile::Serialise(again.root) == written);
    return 0;
}
