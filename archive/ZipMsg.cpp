// Numbered messages: texts from the program's string table, the exception
// that carries one, and the two ways of reporting.
#include "archive/ZipBuilder.h"

#include "vcl/Forms.h"
#include "archive/ZipMsg.h"

namespace {

// The class library's LoadStr: "" when the table has no text for id.
String LoadStr(int id) {
    char buf[1024];
    int n = LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(id), buf, sizeof buf);
    return n > 0 ? String(buf, static_cast<size_t>(n)) : String();
}

// The formats our texts use: "%d", "%.1d" (at least one digit, which any
// decimal has) and "%s", filled in order; "%%" is a percent sign. Anything
// else is copied as it stands, so a text can never read a missing argument.
String FormatMsg(const String& text, std::initializer_list<String> args) {
    String out;
    auto next = args.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (text.compare(i, 2, "%%") == 0) {
            out += '%';
            ++i;
            continue;
        }
        size_t len = text.compare(i, 2, "%d") == 0 || text.compare(i, 2, "%s") == 0 ? 2
                     : text.compare(i, 4, "%.1d") == 0                              ? 4
                                                                                    : 0;
        if (len == 0 || next == args.end()) {
            out += text[i];
            continue;
        }
        out += *next++;
        i += len - 1;
    }
    return out;
}

// The text for id, or the fallback that names the missing id.
String TableText(int id) {
    String text = LoadStr(id);
    return text.empty() ? MissingZipStr(id) : text;
}

}  // namespace

String MissingZipStr(int id) {
    return "ZipMsg.res is probably not bound to executable\nMissing String ID is: " + std::to_string(id);
}

String ZipFormatMsg(const String& text, int a, int b) {
    return FormatMsg(text, {std::to_string(a), std::to_string(b)});
}

String ZipFormatMsg(const String& text, const String& a) {
    return FormatMsg(text, {a});
}

EZipBuilder::EZipBuilder(int id, bool display) : Exception(TableText(id)), DisplayMsg(display), ResId(id) {}

EZipBuilder::EZipBuilder(int id, int arg)
    : Exception(FormatMsg(TableText(id), {std::to_string(arg)})), DisplayMsg(true), ResId(id) {}

EZipBuilder::EZipBuilder(int id, const String& arg)
    : Exception(FormatMsg(TableText(id), {arg})), DisplayMsg(true), ResId(id) {}

String TZipBuilder::LoadZipStr(int id, const String& def) {
    String text = LoadStr(id);
    return text.empty() ? def : text;
}

void TZipBuilder::ShowZipMessage(int id, const String& extra) {
    String text = TableText(id) + extra;
    FErrCode = id;
    FMessage = text;
    if (!Unattended) ShowMessage(text);
    if (OnMessage) OnMessage(this, 0, text);
}

void TZipBuilder::ShowExceptionError(const EZipBuilder& e) {
    if (e.DisplayMsg && !Unattended) ShowMessage(e.Message);
    if (OnMessage) OnMessage(this, 0, e.Message);
    FErrCode = e.ResId;
    FMessage = e.Message;
}
