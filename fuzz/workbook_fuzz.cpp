// Fuzz target: the workbook reader, both its archive layer and its XML layer.
//
// Input that begins with "PK" is a whole .xlsx file. Any other input is a
// package written out as text, which this target stores into a fresh archive
// first, so that mutations reach the XML parts instead of breaking a checksum:
//
//   @@ [Content_Types].xml
//   <?xml ...?><Types ...>...</Types>
//   @@ xl/workbook.xml
//   ...
//
// Each line that begins with "@@ " starts a part and names it; the part's
// bytes run up to the line break before the next such line. Text before the
// first part is ignored. Inside a part, "{{N*text}}" stands for the text
// repeated N times, and every part is stored compressed (DEFLATE), so a few
// bytes of input can inflate to many megabytes: far columns in many rows, an
// entity used millions of times, a part beyond the reader's limit.
//
// The replay build (ZV_FUZZ_REPLAY) also writes each workbook to a file and
// checks that reading the file gives exactly what reading the bytes gave.

#include "app/language/xlsx_reader.h"
#include "fuzz/fuzz_check.h"
#include "testing/repeated_zip_source.h"

#include <QByteArray>
#include <QList>

#include <zip.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#ifdef ZV_FUZZ_REPLAY
#include <QTemporaryFile>
#endif

namespace {

constexpr int MAX_COLUMNS = 16384;  // column XFD, the format's last column

struct PackagePart {
    QByteArray name;
    QByteArray bytes;
};

QList<PackagePart> parts_of(const QByteArray& text) {
    QList<PackagePart> parts;
    const QByteArray marker = QByteArrayLiteral("@@ ");
    qsizetype start = text.startsWith(marker) ? 0 : text.indexOf("\n" + marker);
    if (start > 0) ++start;  // past the line break
    while (start >= 0) {
        const qsizetype name_end = text.indexOf('\n', start);
        if (name_end < 0) {
            parts.append({text.mid(start + marker.size()), QByteArray()});
            break;
        }
        const qsizetype next = text.indexOf("\n" + marker, name_end);
        const qsizetype content_end = next < 0 ? text.size() : next;
        parts.append({text.mid(start + marker.size(), name_end - start - marker.size()),
                      text.mid(name_end + 1, content_end - name_end - 1)});
        start = next < 0 ? -1 : next + 1;
    }
    return parts;
}

// A run of a part's bytes: `bytes` `repeats` times.
using Segment = zv::test_support::RepeatedSegment;

// Beyond the reader's own limit for one part, so that the limit is reached,
// and small enough to compress in a fraction of a second.
constexpr qint64 MAX_EXPANDED_PART_BYTES = 24LL * 1024 * 1024;
constexpr qint64 MAX_REPEATS = 1'000'000'000;

// The runs of a part's text: "{{N*text}}" is text repeated N times (no
// nesting); anything else, a malformed repeat too, stands for itself. The
// whole is cut at MAX_EXPANDED_PART_BYTES.
QList<Segment> segments_of(const QByteArray& text) {
    QList<Segment> segments;
    qint64 expanded = 0;
    const auto add = [&](const QByteArray& bytes, qint64 repeats) {
        if (bytes.isEmpty() || repeats <= 0) return;
        repeats = std::min(repeats, (MAX_EXPANDED_PART_BYTES - expanded) / bytes.size());
        if (repeats <= 0) return;
        segments.append({bytes, repeats});
        expanded += bytes.size() * repeats;
    };
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf("{{", at);
        const qsizetype star = open < 0 ? -1 : text.indexOf('*', open + 2);
        const qsizetype close = star < 0 ? -1 : text.indexOf("}}", star + 1);
        bool ok = false;
        const qint64 repeats = star < 0 ? 0 : text.mid(open + 2, star - open - 2).toLongLong(&ok);
        if (close < 0 || !ok || repeats < 0 || star - open - 2 > 10) {
            add(text.mid(at), 1);
            break;
        }
        add(text.mid(at, open - at), 1);
        add(text.mid(star + 1, close - star - 1), std::min(repeats, MAX_REPEATS));
        at = close + 2;
    }
    return segments;
}


// The parts, compressed, in an archive made in memory. Parts whose names the
// archive refuses are left out; that only narrows the input.
QByteArray archive_of(const QList<PackagePart>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (buffer == nullptr) return {};
    zip_source_keep(buffer);  // the archive frees its source on close; the bytes are read after that
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    if (archive == nullptr) {
        zip_source_free(buffer);
        return {};
    }
    for (const PackagePart& part : parts) {
        zip_source_t* source = zv::test_support::RepeatedZipSource::create(archive, segments_of(part.bytes));
        if (source == nullptr) continue;
        const zip_int64_t index = zip_file_add(archive, part.name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            continue;
        }
        // The fastest level: what matters is that the reader has to inflate.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    QByteArray bytes;
    if (zip_close(archive) != 0) {
        zip_discard(archive);
    } else if (zip_source_open(buffer) == 0) {
        char chunk[16 * 1024];
        zip_int64_t count = 0;
        while ((count = zip_source_read(buffer, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<qsizetype>(count));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return bytes;
}

void check_sheet(const zv::language::XlsxSheet& sheet) {
    for (const zv::language::XlsxRow& row : sheet.rows) {
        ZV_FUZZ_CHECK(row.number > 0);
        ZV_FUZZ_CHECK(row.cells.size() <= MAX_COLUMNS);
    }
}

#ifdef ZV_FUZZ_REPLAY
bool same_rows(const QList<zv::language::XlsxRow>& a, const QList<zv::language::XlsxRow>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].number != b[i].number || a[i].cells != b[i].cells) return false;
    return true;
}

void check_file_reads_the_same(const QByteArray& workbook, const zv::language::XlsxSheet& from_bytes) {
    QTemporaryFile file;
    ZV_FUZZ_CHECK(file.open());
    ZV_FUZZ_CHECK(file.write(workbook) == workbook.size());
    file.close();
    const zv::language::XlsxSheet from_file = zv::language::read_active_sheet(file.fileName());
    ZV_FUZZ_CHECK(from_file.error == from_bytes.error);
    ZV_FUZZ_CHECK(same_rows(from_file.rows, from_bytes.rows));
}
#endif

}  // namespace

#ifndef ZV_FUZZ_REPLAY
// The fuzz run's memory limit is meant for what the reader holds. Large freed
// buffers (a part stopped at the reader's limit) would otherwise sit in the
// sanitizer's 256 MB quarantine and count against it too.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=64"; }
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray workbook = input.startsWith("PK") ? QByteArray(input) : archive_of(parts_of(input));
    const zv::language::XlsxSheet sheet = zv::language::read_active_sheet_from_bytes(workbook);
    check_sheet(sheet);
#ifdef ZV_FUZZ_REPLAY
    check_file_reads_the_same(workbook, sheet);
#endif
    return 0;
}
