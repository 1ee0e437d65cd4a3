// orvanta-request-table: enciphers the request table text into the
// resource "mpreq.bin": for each code in order the tag and the payload
// template, each enciphered on its own with the request table's built-in
// key and written as a data-stream byte array (32-bit big-endian length,
// then the bytes). The same text always gives the same file.
#include "cloudrequesttable.h"
#include "media/zucryptor.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <cstdio>

namespace {

void appendBytes(QByteArray* out, const QByteArray& bytes)
{
    uchar length[sizeof(quint32)];
    qToBigEndian(quint32(bytes.size()), length);
    out->append(reinterpret_cast<const char*>(length), sizeof(length));
    out->append(bytes);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: orvanta-request-table TABLE.txt OUTPUT.bin\n", stderr);
        return 2;
    }
    CloudRequestTable table;
    QString error;
    if (!table.load(QFile::decodeName(argv[1]), &error)) {
        std::fprintf(stderr, "orvanta-request-table: %s\n", qPrintable(error));
        return 1;
    }
    ZuCryptor cryptor(false, true, ZuCryptor::builtInRequestTableKey());
    QByteArray out;
    for (const CloudRequestTable::Entry& entry : table.entries()) {
        appendBytes(&out, cryptor.encode(entry.tag.toUtf8()));
        appendBytes(&out, cryptor.encode(entry.payloadTemplate.toUtf8()));
    }
    QSaveFile file(QFile::decodeName(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "orvanta-request-table: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
