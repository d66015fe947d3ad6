#!/usr/bin/env python3
"""End-to-end runs around the settings files, on the Linux build or under wine.

One table of settings documents, each given to the real program with -Settings: a document is
taken or refused as bad syntax alike on both builds. Then GenSettings.xml as a run leaves it:
absolute paths that a run from another folder can use again, a failed save that keeps the
installer and the exit code, and (Linux) the order in which its bytes reach the disk.

    settings_e2e.py --host linux|windows --bin DIR --program NAME --inspect PROGRAM --helper PROGRAM
                    --package FILE --icons DIR [--wine-run SCRIPT --prefix DIR] CASE...
"""
import os
import itertools
import re
import shutil
import string
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_e2e as e2e  # noqa: E402
from cli_e2e import Failure, check, equal  # noqa: E402

BAD_SYNTAX = 'Failed to parse the settings xml file "{}" due to bad syntax.'
NOT_SAVED = 'The settings were not saved to "{}": {}'
DEPTH_LIMIT = 100  # levels of elements, the document element being the first
SIZE_LIMIT = 1 << 20  # bytes of a settings file
ATTRIBUTE_LIMIT = 64  # attributes of one element
SIZE_CAUSE = "{{}}: {} bytes, more than the {} a settings file may have"
VERDICT_SECONDS = 30  # a run that takes longer hangs: the engines once took minutes over some documents


def document(ws, display=b"Plain", installer_attributes=b"", prolog=b"", root_attributes=b""):
    """A settings document around a displayName, naming the workspace's package and target."""
    package = ws.host.path(os.path.join(ws.root, "p", "demo.qpk")).encode("utf-8")
    out = ws.host.path(os.path.join(ws.root, "out")).encode("utf-8")
    return (prolog + b"<PackageInstallerGenerator" + root_attributes + b'><installer sourceFile="' + package +
            b'" targetPath="' + out + b'"' + installer_attributes + b"><displayName>" + display +
            b"</displayName></installer></PackageInstallerGenerator>")


def nested(levels, text):
    """displayName content that brings the document to `levels` levels of elements."""
    wrappers = levels - 3  # PackageInstallerGenerator, installer, displayName
    return b"<w>" * wrappers + text + b"</w>" * wrappers


def utf16(data, codec, mark):
    return mark + data.decode("utf-8").encode(codec)


def extra_attributes(count, value=b""):
    """Attributes of distinct names, each with the value; names of 1 to 4 letters keep them short."""
    letters = string.ascii_letters.encode()
    names = itertools.chain.from_iterable(itertools.product(letters, repeat=length) for length in range(1, 5))
    return b"".join(b" " + bytes(name) + b'="' + value + b'"' for name in itertools.islice(names, count))


def padded(data, size):
    """The document with white space after its element, `size` bytes in all."""
    return data + b"\n" * (size - len(data))


def attribute_notes(count):
    """What Linux standard error says of the unknown attributes extra_attributes(count) gives."""
    return [f'{{}}, line 1: unknown attribute "{name.decode()}", not read'
            for name in re.findall(rb' (\w+)=', extra_attributes(count))]


def with_equals(ws, extras):
    """The installer with `extras` attributes beyond its two, and '=' in values, text and markup."""
    return document(ws, b"a=b<![CDATA[=]]>" + b"=" * 20, installer_attributes=extra_attributes(extras, b"x=y"),
                    prolog=b'<?xml version="1.0"?><?tool ' + b"a=b " * 100 + b"?><!-- " + b"= " * 100 + b"-->")


# (label, document maker, display name the run takes, or None: refused as bad syntax[, the lines that
# name the document's unknown names on Linux standard error, or of a refused one the causes there;
# "{}" the document's path])
DOCUMENTS = [
    ("plain", lambda ws: document(ws), "Plain"),
    ("predefined entities and character references",
     lambda ws: document(ws, b"A&amp;B &lt;&gt; &quot;&apos; &#65;&#x42;&#xE9;"), "A&B <> \"' AB\u00e9"),
    ("declaration, comment, processing instruction and CDATA",
     lambda ws: document(ws, b"<![CDATA[x<y]]><!-- note -->z",
                         prolog=b'<?xml version="1.0" encoding="UTF-8"?>\n<!-- mine -->\n<?tool x?>\n'), "x<yz"),
    ("UTF-8 with a byte-order mark", lambda ws: document(ws, b"\xc3\x9cber", prolog=b"\xef\xbb\xbf"), "\u00dcber"),
    ("UTF-16 little-endian with a byte-order mark",
     lambda ws: utf16(document(ws, "\u30c7\u30e2".encode("utf-8")), "utf-16-le", b"\xff\xfe"), "\u30c7\u30e2"),
    ("UTF-16 big-endian with a byte-order mark",
     lambda ws: utf16(document(ws, b"Big"), "utf-16-be", b"\xfe\xff"), "Big"),
    ("a declared single-byte encoding",
     lambda ws: document(ws, b"M\xfcller", prolog=b'<?xml version="1.0" encoding="ISO-8859-1"?>'), "M\u00fcller"),
    # Names are matched as written, whatever namespace they are in.
    ("a default namespace and a declared prefix",
     lambda ws: document(ws, b"<n:b>NS</n:b>", installer_attributes=b' n:note="1"',
                         root_attributes=b' xmlns:n="urn:n" xmlns="urn:default"'), "NS",
     '{}, line 1: unknown attribute "n:note", not read', "{}, line 1: unknown element <n:b>, not read"),
    ("an undeclared prefix (no error of XML 1.0)", lambda ws: document(ws, b"<n:b>NS</n:b>"), "NS",
     "{}, line 1: unknown element <n:b>, not read"),
    ("nesting at the limit", lambda ws: document(ws, nested(DEPTH_LIMIT, b"Deep")), "Deep",
     "{}, line 1: unknown element <w>, not read"),
    # Refused alike on both builds.
    ("nesting one level deeper than the limit", lambda ws: document(ws, nested(DEPTH_LIMIT + 1, b"Deep")), None),
    ("far deeper nesting", lambda ws: document(ws, nested(5000, b"Deep")), None),
    ("a document type declaration",
     lambda ws: document(ws, prolog=b"<!DOCTYPE PackageInstallerGenerator>"), None),
    ("an internal entity",
     lambda ws: document(ws, b"&name;", prolog=b'<!DOCTYPE PackageInstallerGenerator [<!ENTITY name "Evil">]>'),
     None),
    ("an external entity",
     lambda ws: document(ws, b"&xxe;", prolog=b'<!DOCTYPE PackageInstallerGenerator [<!ENTITY xxe SYSTEM '
                                              b'"file:///etc/hostname">]>'), None),
    ("an external document type",
     lambda ws: document(ws, prolog=b'<!DOCTYPE PackageInstallerGenerator SYSTEM "http://127.0.0.1:9/s.dtd">'),
     None),
    ("nested entities",
     lambda ws: document(ws, b"&c;", prolog=b'<!DOCTYPE PackageInstallerGenerator [<!ENTITY a "aaaaaaaaaa">'
                                           b'<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">'
                                           b'<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>'), None),
    ("an undefined entity reference", lambda ws: document(ws, b"&xxe;"), None),
    ("an undefined entity reference in an attribute",
     lambda ws: document(ws, installer_attributes=b' targetFile="&xxe;.exe"'), None),
    ("a duplicate attribute",
     lambda ws: document(ws, installer_attributes=b' targetFile="a.exe" targetFile="b.exe"'), None),
    ("a character reference to a control character", lambda ws: document(ws, b"&#1;"), None),
    ("a raw control character", lambda ws: document(ws, b"a\x01b"), None),
    ("UTF-8: a lone continuation byte", lambda ws: document(ws, b"a\x80b"), None),
    ("UTF-8: a sequence cut short", lambda ws: document(ws, b"a\xc3"), None),
    ("UTF-8: an overlong form", lambda ws: document(ws, b"a\xc0\xafb"), None),
    ("UTF-8: an encoded surrogate", lambda ws: document(ws, b"a\xed\xa0\x80b"), None),
    ("UTF-16: a lone surrogate",
     lambda ws: utf16(document(ws, b"LONE"), "utf-16-le", b"\xff\xfe").replace("LONE".encode("utf-16-le"),
                                                                               b"\x00\xd8L\x00"), None),
    ("UTF-16: an odd number of bytes", lambda ws: utf16(document(ws), "utf-16-le", b"\xff\xfe")[:-1], None),
    ("UTF-16: an odd byte after the document", lambda ws: utf16(document(ws), "utf-16-le", b"\xff\xfe") + b"A",
     None),
    ("a NUL byte after the document element", lambda ws: document(ws) + b"\0<junk/>", None),
    ("UTF-16: a NUL character after the document element",
     lambda ws: utf16(document(ws), "utf-16-be", b"\xfe\xff") + b"\0\0", None),
    # The limits: a settings file is a few KB, and its elements have a few attributes each.
    ("exactly as large as a settings file may be", lambda ws: padded(document(ws), SIZE_LIMIT), "Plain"),
    ("one byte larger than a settings file may be", lambda ws: padded(document(ws), SIZE_LIMIT + 1), None,
     "  cause: " + SIZE_CAUSE.format(SIZE_LIMIT + 1, SIZE_LIMIT)),
    ("200,000 attributes on one element", lambda ws: document(ws, installer_attributes=extra_attributes(200_000)),
     None, "  cause: " + SIZE_CAUSE.format("{size}", SIZE_LIMIT)),
    ("100,000 attributes on one element, within the size",
     lambda ws: document(ws, installer_attributes=extra_attributes(100_000)), None),
    ("as many attributes as an element may have, and '=' in values, text and markup",
     lambda ws: with_equals(ws, ATTRIBUTE_LIMIT - 2), "a=b=" + "=" * 20, *attribute_notes(ATTRIBUTE_LIMIT - 2)),
    ("one attribute more than an element may have", lambda ws: with_equals(ws, ATTRIBUTE_LIMIT - 1), None),
    ("UTF-16: one attribute more than an element may have",
     lambda ws: utf16(with_equals(ws, ATTRIBUTE_LIMIT - 1), "utf-16-be", b"\xfe\xff"), None),
    ("ten attributes", lambda ws: document(ws, installer_attributes=extra_attributes(8)), "Plain",
     *attribute_notes(8)),
]


def case_unknown_names(ws):
    """Misspelt names are read as absent; Linux standard error names each with its line and the name it is like."""
    package = ws.host.path(ws.package())
    out = ws.host.path(ws.folder("out"))
    documents = [
        ("the package's attribute misspelt: no package",
         f'<?xml version="1.0" encoding="UTF-8"?>\n<PackageInstallerGenerator version="1, 0, 0, 1">\n'
         f'  <installer sourcefile="{package}" targetPath="{out}">\n    <displayname>Notes</displayname>\n'
         '    <Version>2.0.0.0</Version>\n    <colour>blue</colour>\n  </installer>\n</PackageInstallerGenerator>\n',
         1, ["You must enter a valid QPK file."],
         ['{}, line 3: unknown attribute "sourcefile", not read (did you mean "sourceFile"?)',
          '{}, line 4: unknown element <displayname>, not read (did you mean "displayName"?)',
          '{}, line 5: unknown element <Version>, not read (did you mean "version"?)',
          "{}, line 6: unknown element <colour>, not read"]),
        ("a slip in an optional field: the default stands in",
         f'<PackageInstallerGenerator>\n<installer sourceFile="{package}" targetPath="{out}" targetFlie="x.exe">'
         '\n<displayName>Notes</displayName>\n<verison>2.0.0.0</verison>\n<i18n>\n<location LCID="1031">'
         "<displayName>N</displayName></location>\n</i18n>\n</installer>\n</PackageInstallerGenerator>",
         0, [e2e.success(out, "demo.exe")],
         ['{}, line 2: unknown attribute "targetFlie", not read (did you mean "targetFile"?)',
          '{}, line 4: unknown element <verison>, not read (did you mean "version"?)',
          '{}, line 6: unknown attribute "LCID", not read (did you mean "lcid"?)']),
    ]
    for index, (label, text, code, entries, notes) in enumerate(documents):
        try:
            path = ws.file(f"docs/{index}.xml", text)
            result = ws.run("-Settings", ws.host.path(path))
            e2e.expect_run(ws, result, code, *entries, console=[note.format(path) for note in notes] + entries)
        except Failure as failure:
            raise Failure(f"[{label}] {failure}") from None


def run_in(ws, cwd, *arguments, wrap=()):
    env = {} if ws.host.windows else {"TMPDIR": ws.temp}
    return ws.host.run(ws.program, arguments, wrap=wrap, cwd=cwd, env=env)


def saved_settings(ws):
    path = os.path.join(ws.bin, "GenSettings.xml")
    with open(path, "rb") as source:
        return source.read()


def settings_files(ws):
    """What the program's folder holds beside the program, its template, its log and its lock."""
    fixed = {ws.host.options.program, e2e.TEMPLATE, "temp", "PIGeneratorMutex.lock"}
    return sorted(name for name in os.listdir(ws.bin) if name not in fixed)


def case_document_table(ws):
    """Every document of the table: taken with its display name, or refused with 809 (exit 1)."""
    package = ws.package()
    out = ws.folder("out")
    failures = []
    for index, (label, make, display, *notes) in enumerate(DOCUMENTS):
        path = ws.file(f"docs/{index:02d}.xml", make(ws))
        settings_file = os.path.join(ws.bin, "GenSettings.xml")
        if os.path.exists(settings_file):
            os.remove(settings_file)
        try:
            try:
                result = ws.run("-Settings", ws.host.path(path), timeout=VERDICT_SECONDS)
            except subprocess.TimeoutExpired:
                raise Failure(f"no verdict within {VERDICT_SECONDS} s") from None
            if display is None:
                e2e.expect_run(ws, result, 1, BAD_SYNTAX.format(ws.host.path(path)))
                check(ws.settings_xml() is None, "GenSettings.xml written by a refused run")
                if not ws.host.windows:
                    causes = [line for line in result.stderr.decode("utf-8").split("\n") if line.startswith(e2e.CAUSE)]
                    equal(causes, [note.format(path, size=os.path.getsize(path)) for note in notes], "cause lines")
            else:
                entry = e2e.success(ws.host.path(out), "demo.exe")
                e2e.expect_run(ws, result, 0, entry, console=[note.format(path) for note in notes] + [entry])
                installer = e2e.Installer(ws, os.path.join(out, "demo.exe"))
                equal(installer.string(519, 1033), display, "display name in the installer")
                equal(ws.settings_xml().find("installer").findtext("displayName"), display, "stored display name")
            equal(settings_files(ws), [] if display is None else ["GenSettings.xml"], "the program's folder")
        except Failure as failure:
            log = ws.log()
            shown = log.decode("utf-16-le", "replace") if log is not None else None
            failures.append(f"[{label}] {failure}\n  run log: {shown!r}")
    check(not failures, "\n".join(failures))


def relative(ws, *parts):
    return ("\\" if ws.host.windows else "/").join(parts)


def case_stored_paths_are_absolute(ws):
    """Relative -File, -TargetDir, -Icon: messages as typed, stored absolute, usable from elsewhere."""
    package = ws.package()
    out = ws.folder("out")
    icon = ws.file("art/app.ico", open(os.path.join(ws.host.options.icons, "test-modern.ico"), "rb").read())
    result = run_in(ws, ws.root, "-File", relative(ws, ".", "p", "demo.qpk"), "-TargetDir", "out",
                    "-Icon", relative(ws, "art", "app.ico"))
    e2e.expect_run(ws, result, 0, f'Successfully generated "{relative(ws, "out", "demo.exe")}".')
    e2e.expect_settings(ws, ws.host.path(package), ws.host.path(out), "demo.exe", "demo", "1.0.0.0",
                        icon=ws.host.path(icon))

    # The stored file drives a run from another folder, where the typed paths would name nothing.
    os.remove(os.path.join(out, "demo.exe"))
    elsewhere = ws.folder("elsewhere")
    stored = os.path.join(ws.root, "stored.xml")
    shutil.copy(os.path.join(ws.bin, "GenSettings.xml"), stored)
    result = run_in(ws, elsewhere, "-Settings", ws.host.path(stored))
    e2e.expect_run(ws, result, 0, e2e.success(ws.host.path(out), "demo.exe"))
    e2e.expect_installer(ws, os.path.join(out, "demo.exe"), package, e2e.all_languages("demo"), "1.0.0.0")
    equal(os.listdir(elsewhere), [], "the other working folder")

    # Paths typed absolute are stored as typed.
    result = run_in(ws, elsewhere, "-File", ws.host.path(package), "-TargetDir", ws.host.path(out))
    e2e.expect_run(ws, result, 0, e2e.success(ws.host.path(out), "demo.exe"))
    e2e.expect_settings(ws, ws.host.path(package), ws.host.path(out), "demo.exe", "demo", "1.0.0.0")


def expect_unsaved_run(ws, result, reason):
    """Installer made, exit 0, log as always; on Linux one more line on stderr that says why."""
    settings_path = ws.host.path(os.path.join(ws.bin, "GenSettings.xml"))
    done = e2e.success(ws.host.path(os.path.join(ws.root, "out")), "demo.exe")
    equal(result.returncode, 0, "exit code")
    equal(ws.log(), e2e.log_bytes(done), "the run log")
    if not ws.host.windows:
        equal(result.stderr.decode("utf-8"), NOT_SAVED.format(settings_path, reason) + "\n" + done + "\n",
              "standard error")


def case_failed_save_keeps_the_run(ws):
    """GenSettings.xml cannot be written: the installer is made, the log and the exit code stay."""
    package = ws.package()
    out = ws.folder("out")
    arguments = ["-File", ws.host.path(package), "-TargetDir", ws.host.path(out)]
    blocker = ws.folder("bin/GenSettings.xml")
    expect_unsaved_run(ws, ws.run(*arguments), "a folder is in the way")
    e2e.expect_installer(ws, os.path.join(out, "demo.exe"), package, e2e.all_languages("demo"), "1.0.0.0")
    equal(os.listdir(blocker), [], "the folder in the way")
    os.rmdir(blocker)

    if not ws.host.windows:
        # A file mounted over the old settings: nothing can be renamed over it, so the system says why.
        old = ws.file("bin/GenSettings.xml", "<PackageInstallerGenerator/>")
        cover = ws.file("cover.xml", "<PackageInstallerGenerator/>")
        script = 'mount --bind "$1" "$0" && shift && exec "$@"'
        result = ws.run(*arguments, wrap=["unshare", "-m", "sh", "-c", script, old, cover])
        expect_unsaved_run(ws, result, "Device or resource busy")
        with open(old, "rb") as source:
            equal(source.read(), b"<PackageInstallerGenerator/>", "the old settings")
        equal(settings_files(ws), ["GenSettings.xml"], "the program's folder (no temporary left)")


def decode_strace_bytes(text):
    """The bytes of a string strace printed with -xx."""
    return bytes(int(value, 16) for value in re.findall(r"\\x([0-9a-f]{2})", text))


def case_sync_before_rename(ws):
    """Linux: the final document is written to a sibling file, synced, then renamed into place."""
    if ws.host.windows:
        print("     (Linux only: the order of system calls is read with strace)")
        return
    package = ws.package()
    out = ws.folder("out")
    # An earlier file, so the rename replaces one.
    ws.file("bin/GenSettings.xml", "<PackageInstallerGenerator/>")
    trace = os.path.join(ws.root, "trace")
    wrap = ["strace", "-f", "-qq", "-xx", "-s", "1000000", "-o", trace,
            "-e", "trace=openat,open,creat,write,pwrite64,writev,fsync,fdatasync,close,rename,renameat,renameat2"]
    result = ws.run("-File", ws.host.path(package), "-TargetDir", ws.host.path(out), wrap=wrap)
    e2e.expect_run(ws, result, 0, e2e.success(ws.host.path(out), "demo.exe"))
    final = saved_settings(ws)
    settings_path = os.path.join(ws.bin, "GenSettings.xml")

    with open(trace, encoding="utf-8", errors="replace") as source:
        calls = [line.split(None, 1)[1] for line in source if " " in line]

    def path_of(call):
        found = re.search(r'"((?:\\x[0-9a-f]{2})+)"', call)
        return decode_strace_bytes(found.group(1)).decode("utf-8", "replace") if found else ""

    events = []  # (kind, detail) of the calls that touch the settings file or its sibling
    fds = {}
    for call in calls:
        name = call.split("(", 1)[0]
        if name in ("openat", "open", "creat"):
            path = path_of(call)
            result_fd = re.search(r"=\s*(\d+)\s*$", call)
            if path == ws.bin and result_fd:
                fds[result_fd.group(1)] = "folder"
            elif os.path.dirname(path) == ws.bin and "GenSettings.xml" in os.path.basename(path) and result_fd:
                writable = "O_WRONLY" in call or "O_RDWR" in call or name == "creat"
                fds[result_fd.group(1)] = path
                events.append(("open-write" if writable else "open-read", path))
        elif name in ("write", "pwrite64", "writev", "fsync", "fdatasync", "close"):
            fd = re.match(r"\w+\((\d+)", call)
            if fd and fd.group(1) in fds:
                folder = fds[fd.group(1)] == "folder"
                if name == "close":
                    fds.pop(fd.group(1))
                    if not folder:
                        events.append(("close", None))
                elif name.startswith("f"):
                    events.append(("fsync folder" if folder else "fsync", None))
                else:
                    events.append(("write", decode_strace_bytes(call.split(",", 1)[1])))
        elif name.startswith("rename"):
            paths = [decode_strace_bytes(p).decode("utf-8", "replace")
                     for p in re.findall(r'"((?:\\x[0-9a-f]{2})+)"', call)]
            if any(os.path.dirname(path) == ws.bin and "GenSettings.xml" in path for path in paths):
                events.append(("rename", tuple(paths)))

    writers = [detail for kind, detail in events if kind == "open-write"]
    equal(len(writers), 1, f"files opened for writing ({events!r})")
    sibling = writers[0]
    check(sibling != settings_path, "GenSettings.xml itself was opened for writing")
    kinds = [kind for kind, _ in events if kind != "open-read"]
    equal(kinds, ["open-write"] + ["write"] * (kinds.count("write")) + ["fsync", "close", "rename", "fsync folder"],
          "order of the calls on the settings file and its folder")
    written = b"".join(detail for kind, detail in events if kind == "write")
    equal(written, final, "bytes written before the sync")
    rename = [detail for kind, detail in events if kind == "rename"][0]
    equal(rename[-2:], (sibling, settings_path), "the rename")


CASES = {name[len("case_"):]: function for name, function in globals().items() if name.startswith("case_")}


def main():
    e2e.CASES.clear()
    e2e.CASES.update(CASES)
    return e2e.main()


if __name__ == "__main__":
    sys.exit(main())
