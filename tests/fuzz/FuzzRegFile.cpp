// The settings file parser: any bytes are read without a crash, and what the
// parser keeps is written back in a form that reads again to the same tree.
#include "FuzzCheck.h"
#include "platform/registry/RegFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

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
    const RegFile::ParseResult first =
        RegFile::Parse(QByteArray::fromRawData(held->constData(), held->size()), held);
    held.reset();
    checkLookups(first.root);

    const QByteArray written = RegFile::Serialise(first.root);
    const RegFile::ParseResult again = RegFile::Parse(written);
    if (again.problemCount != 0)
        std::fprintf(stderr, "%s\n%s\n", written.constData(), again.problems.join(u'\n').toUtf8().constData());
    FUZZ_CHECK(again.problemCount == 0 && again.problems.isEmpty());
    FUZZ_CHECK(RegFile::Serialise(again.root) == written);
    return 0;
}
