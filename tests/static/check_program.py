#!/usr/bin/env python3
"""Static checks of a built installer.exe, for a program that cannot run here
(the 32-bit one) as well as for the one the other tests run.

Usage: check_program.py PROGRAM i386|amd64

Checks the PE kind and machine, the GUI subsystem (no console window), that
only Windows system DLLs are imported, that the program needs nothing its own
start-up (toolkit/start_and_stop.cpp) does not give it, and the resource
section read back field by field against the tables below. Prints one line per check and ends
with exit code 1 if any failed. The program's size is printed, never judged:
it is a benchmark matter.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_file  # noqa: E402

ARCHITECTURES = {
    'i386': (pe_file.MACHINE_I386, pe_file.MAGIC_PE32, 'PE32'),
    'amd64': (pe_file.MACHINE_AMD64, pe_file.MAGIC_PE32_PLUS, 'PE32+'),
}
SUBSYSTEM_WINDOWS_GUI = 2
FILE_EXECUTABLE_IMAGE = 0x0002
FILE_DLL = 0x2000

# Known DLLs only: Windows takes these from the system folder whatever folder
# the program starts in. Any other library the program loads itself.
SYSTEM_DLLS = {'kernel32.dll', 'user32.dll', 'gdi32.dll', 'msvcrt.dll', 'advapi32.dll'}

# What the program's own start-up leaves out, and the imports that would betray
# a need of it: Windows' slots for thread-local data (the compiler's emulated
# thread_local and the thread library behind guarded statics take them) and
# the C run-time's registration of what to run at exit.
THREAD_LOCAL_IMPORTS = {'TlsAlloc', 'TlsFree', 'TlsGetValue', 'TlsSetValue',
                        'FlsAlloc', 'FlsFree', 'FlsGetValue', 'FlsSetValue'}
EXIT_HANDLER_IMPORTS = {'atexit', '_onexit', '_crt_atexit', '__dllonexit'}
# The 32-bit entry re-aligns the stack (force_align_arg_pointer) by an
# "and esp, -16" among its first instructions; Windows aligns it to 4 only.
STACK_REALIGNMENT = (b'\x83\xe4\xf0', b'\x81\xe4\xf0\xff\xff\xff')
ENTRY_PROLOGUE_BYTES = 16

RT_ICON, RT_DIALOG, RT_RCDATA, RT_GROUP_ICON = 3, 5, 10, 14
ENGLISH_US = 1033

# Every resource of the program: (type, name, size). Nothing else may be there.
RESOURCES = [
    (RT_ICON, 1, 744),
    (RT_DIALOG, 101, 282),
    (RT_RCDATA, 101, 21),
    (RT_GROUP_ICON, 'ICON1', 20),
]

DIALOG_HEADER = [  # (field, value); texts are str, "none" is 0
    ('style', 0x80C800C4),
    ('extended style', 0),
    ('number of controls', 4),
    ('x', 0),
    ('y', 0),
    ('width', 142),
    ('height', 124),
    ('menu', 0),
    ('window class', 0),
    ('caption', '1'),
    ('font size', 8),
    ('font face', 'MS Sans Serif'),
]
DIALOG_HEADER_SIZE = 56
DIALOG_SIZE = 282

CLASS_BUTTON, CLASS_STATIC, CLASS_COMBOBOX = 0x0080, 0x0082, 0x0085
DIALOG_ITEM_FIELDS = ('offset', 'id', 'class', 'text', 'style', 'extended style',
                      'x', 'y', 'width', 'height', 'creation data size')
DIALOG_ITEMS = [
    (56, 1001, CLASS_STATIC, 'Select the Drive on which', 0x50020000, 0, 20, 12, 110, 8, 0),
    (132, 1024, CLASS_STATIC, 'you will/have installed Kandro', 0x50020000, 0, 20, 24, 108, 8, 0),
    (220, 1015, CLASS_COMBOBOX, 'C:', 0x50230202, 0, 45, 40, 52, 48, 0),
    (252, 1, CLASS_BUTTON, 'OK', 0x50030001, 0, 51, 96, 40, 14, 0),
]

FIELD_DESCRIPTIONS = b'[Menus] \n[Ranges] \n\0\0'

GROUP_ICON = [  # (field, struct format, value)
    ('reserved', 'H', 0), ('type', 'H', 1), ('count', 'H', 1),
    ('width', 'B', 32), ('height', 'B', 32), ('colour count', 'B', 16), ('entry reserved', 'B', 0),
    ('planes', 'H', 1), ('bits per pixel', 'H', 4), ('image size', 'I', 744), ('image id', 'H', 1),
]

ICON_HEADER = [  # BITMAPINFOHEADER: (field, struct format, value)
    ('header size', 'I', 40), ('width', 'i', 32), ('height', 'i', 64), ('planes', 'H', 1),
    ('bits per pixel', 'H', 4), ('compression', 'I', 0), ('image size', 'I', 0),
    ('x pixels per metre', 'i', 0), ('y pixels per metre', 'i', 0),
    ('colours used', 'I', 0), ('colours important', 'I', 0),
]
ICON_PALETTE = [  # (name, red, green, blue), stored blue, green, red, 0
    ('black', 0, 0, 0), ('dark red', 128, 0, 0), ('dark green', 0, 128, 0),
    ('dark yellow', 128, 128, 0), ('dark blue', 0, 0, 128), ('dark magenta', 128, 0, 128),
    ('dark cyan', 0, 128, 128), ('grey', 128, 128, 128), ('light grey', 192, 192, 192),
    ('red', 255, 0, 0), ('green', 0, 255, 0), ('yellow', 255, 255, 0),
    ('blue', 0, 0, 255), ('magenta', 255, 0, 255), ('cyan', 0, 255, 255),
    ('white', 255, 255, 255),
]


class Checks:
    def __init__(self):
        self.failures = []
        self.count = 0

    def expect(self, what, actual, expected):
        self.count += 1
        if actual == expected:
            return True
        self.failures.append('%s: got %s, expected %s' % (what, show(actual), show(expected)))
        return False

    def fail(self, message):
        self.count += 1
        self.failures.append(message)


def show(value):
    if isinstance(value, int) and not isinstance(value, bool) and value > 9:
        return '%d (0x%X)' % (value, value)
    return repr(value)


class Reader:
    """Walks a resource's bytes; reading past the end gives None."""

    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, fmt):
        size = struct.calcsize('<' + fmt)
        if self.at + size > len(self.data):
            self.at = len(self.data) + 1
            return None
        value = struct.unpack_from('<' + fmt, self.data, self.at)[0]
        self.at += size
        return value

    def text(self):
        """A UTF-16 text up to its zero character."""
        chars = []
        while True:
            unit = self.take('H')
            if unit is None:
                return None
            if unit == 0:
                return ''.join(chars)
            chars.append(chr(unit))

    def name_or_ordinal(self):
        """Menu, class or title: 0 (none), ('ordinal', n) or a text."""
        first = self.take('H')
        if first in (0, None):
            return first
        if first == 0xFFFF:
            return ('ordinal', self.take('H'))
        self.at -= 2
        return self.text()

    def align(self):
        start = self.at
        self.at = (self.at + 3) & ~3
        return self.data[start:self.at]


def check_headers(checks, pe, architecture):
    machine, magic, kind = ARCHITECTURES[architecture]
    checks.expect('machine', pe.machine, machine)
    checks.expect('optional header magic (%s)' % kind, pe.magic, magic)
    checks.expect('subsystem (2 = Windows GUI, no console)', pe.subsystem, SUBSYSTEM_WINDOWS_GUI)
    checks.expect('executable image flag', pe.characteristics & FILE_EXECUTABLE_IMAGE,
                  FILE_EXECUTABLE_IMAGE)
    checks.expect('DLL flag', pe.characteristics & FILE_DLL, 0)


def check_imports(checks, pe):
    dlls = pe.imported_dlls()
    if not dlls:
        checks.fail('imports: none found (the import directory could not be read)')
    for dll in dlls:
        checks.count += 1
        if dll.lower() not in SYSTEM_DLLS:
            checks.fail('imports: %s is not a Windows system DLL' % dll)
    return dlls


def check_start_up(checks, pe, architecture):
    tls_rva, tls_size = pe.directory(pe_file.DIRECTORY_TLS)
    checks.expect('thread-local data: TLS directory (data directory 9)', (tls_rva, tls_size),
                  (0, 0))
    for dll, name, _ in pe.imported_functions():
        checks.count += 1
        if name in THREAD_LOCAL_IMPORTS:
            checks.fail('thread-local data: %s imported from %s' % (name, dll))
        elif name in EXIT_HANDLER_IMPORTS:
            checks.fail('exit handlers: %s imported from %s' % (name, dll))
    relocations = pe.pseudo_relocations()
    checks.expect('pseudo-relocations (data imported from a DLL) at the end of .rdata',
                  len(relocations), 0)
    if architecture == 'i386':
        entry = pe.offset_of(pe.entry_point)
        prologue = pe.image[entry:entry + ENTRY_PROLOGUE_BYTES]
        checks.expect('entry point re-aligns the stack (and esp, -16 in its first %d bytes)'
                      % ENTRY_PROLOGUE_BYTES,
                      any(code in prologue for code in STACK_REALIGNMENT), True)


def check_dialog(checks, data):
    what = 'dialog 101'
    checks.expect(what + ' size', len(data), DIALOG_SIZE)
    r = Reader(data)
    header = [
        ('style', r.take('I')), ('extended style', r.take('I')),
        ('number of controls', r.take('H')), ('x', r.take('h')), ('y', r.take('h')),
        ('width', r.take('h')), ('height', r.take('h')),
        ('menu', r.name_or_ordinal()), ('window class', r.name_or_ordinal()),
        ('caption', r.text()),
    ]
    header.append(('font size', r.take('H')))
    header.append(('font face', r.text()))
    for (field, expected), (_, actual) in zip(DIALOG_HEADER, header):
        checks.expect('%s header %s' % (what, field), actual, expected)
    checks.expect(what + ' header length', r.at, DIALOG_HEADER_SIZE)

    count = header[2][1] or 0
    for index in range(max(count, len(DIALOG_ITEMS))):
        row = DIALOG_ITEMS[index] if index < len(DIALOG_ITEMS) else None
        name = '%s item %d (id %s)' % (what, index + 1, row[1] if row else '?')
        padding = r.align()
        checks.expect(name + ' padding before it', padding, bytes(len(padding)))
        if index >= count:
            checks.fail('%s: missing (the template has %d controls)' % (name, count))
            continue
        if row is None:
            checks.fail('%s item %d: not expected (only %d controls)'
                        % (what, index + 1, len(DIALOG_ITEMS)))
            break
        offset = r.at
        style, extended, x, y, cx, cy, item_id = (
            r.take('I'), r.take('I'), r.take('h'), r.take('h'), r.take('h'), r.take('h'),
            r.take('H'))
        item_class = r.name_or_ordinal()
        text = r.name_or_ordinal()
        creation = r.take('H')
        actual = (offset, item_id,
                  item_class[1] if isinstance(item_class, tuple) else item_class,
                  text, style, extended, x, y, cx, cy, creation)
        for field, got, expected in zip(DIALOG_ITEM_FIELDS, actual, row):
            if field == 'class':
                checks.expect(name + ' class in ordinal form', isinstance(item_class, tuple), True)
            checks.expect('%s %s' % (name, field), got, expected)
        if creation:
            r.at += creation
    checks.expect(what + ' ends after its last item', r.at, len(data))


def check_field_descriptions(checks, data):
    what = 'field descriptions 101'
    checks.expect(what + ' size', len(data), len(FIELD_DESCRIPTIONS))
    for index in range(max(len(data), len(FIELD_DESCRIPTIONS))):
        got = data[index] if index < len(data) else None
        expected = FIELD_DESCRIPTIONS[index] if index < len(FIELD_DESCRIPTIONS) else None
        checks.expect('%s byte %d' % (what, index), got, expected)


def check_fields(checks, what, data, fields):
    r = Reader(data)
    for field, fmt, expected in fields:
        checks.expect('%s %s' % (what, field), r.take(fmt), expected)
    return r


def check_group_icon(checks, data):
    checks.expect('icon group ICON1 size', len(data), 20)
    check_fields(checks, 'icon group ICON1', data, GROUP_ICON)


def check_icon(checks, data):
    checks.expect('icon 1 size', len(data), 744)
    r = check_fields(checks, 'icon 1 bitmap header', data, ICON_HEADER)
    for index, (colour, red, green, blue) in enumerate(ICON_PALETTE):
        entry = tuple(r.take('B') for _ in range(4))
        checks.expect('icon 1 palette entry %d (%s) blue, green, red, 0' % (index, colour),
                      entry, (blue, green, red, 0))
    # What follows is the picture: 32 rows of 16 bytes of colour, 32 rows of 4 bytes of mask.
    checks.expect('icon 1 colour bitmap and mask length', len(data) - r.at, 32 * 16 + 32 * 4)


CONTENT_CHECKS = {
    RT_ICON: check_icon,
    RT_DIALOG: check_dialog,
    RT_RCDATA: check_field_descriptions,
    RT_GROUP_ICON: check_group_icon,
}


def check_resources(checks, pe):
    found = pe.resources()
    checks.expect('number of resources', len(found), len(RESOURCES))
    expected_keys = {(t, n) for t, n, _ in RESOURCES}
    for resource in found:
        if (resource.type_id, resource.name) not in expected_keys:
            checks.fail('resource type %r name %r (%d bytes): not expected'
                        % (resource.type_id, resource.name, len(resource.data)))
    for type_id, name, size in RESOURCES:
        what = 'resource type %d name %r' % (type_id, name)
        matches = [r for r in found if (r.type_id, r.name) == (type_id, name)]
        if not checks.expect(what + ' stored times', len(matches), 1):
            continue
        resource = matches[0]
        checks.expect(what + ' language', resource.language, ENGLISH_US)
        checks.expect(what + ' size', len(resource.data), size)
        CONTENT_CHECKS[type_id](checks, resource.data)


def check_program(path, architecture):
    """Returns (Checks, imported DLLs, program size)."""
    checks = Checks()
    try:
        with open(path, 'rb') as f:
            image = f.read()
    except OSError as error:
        checks.fail('the program file cannot be opened: %s' % error)
        return checks, [], 0
    try:
        pe = pe_file.PeFile(image)
        check_headers(checks, pe, architecture)
        dlls = check_imports(checks, pe)
        check_start_up(checks, pe, architecture)
        check_resources(checks, pe)
    except (pe_file.PeError, struct.error, ValueError, IndexError) as error:
        checks.fail('the program file cannot be read: %s' % error)
        dlls = []
    return checks, dlls, len(image)


def main(argv):
    if len(argv) != 3 or argv[2] not in ARCHITECTURES:
        print('usage: check_program.py PROGRAM %s' % '|'.join(ARCHITECTURES), file=sys.stderr)
        return 2
    path, architecture = argv[1], argv[2]
    checks, dlls, size = check_program(path, architecture)
    print('%s (%s)' % (path, architecture))
    print('imports: %s' % ', '.join(dlls))
    # The size target lives in scripts/bench, beside the floor's.
    print('size: %d bytes (%.1f KiB)' % (size, size / 1024))
    for failure in checks.failures:
        print('FAIL ' + failure)
    print('%d checks, %d failed' % (checks.count, len(checks.failures)))
    return 1 if checks.failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
