#!/usr/bin/env python3
"""Shows that check_program.py catches what it is there to catch: each row
spoils one thing in a copy of the built program and names the failure the
checker must report for it. Usage: test_check_program.py PROGRAM i386|amd64"""
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_program  # noqa: E402
import pe_file  # noqa: E402

PROGRAM = None
ARCHITECTURE = None


def resource(pe, type_id):
    return next(r for r in pe.resources() if r.type_id == type_id)


def put(image, offset, fmt, value):
    struct.pack_into('<' + fmt, image, offset, value)


def dialog_at(image, pe, offset, fmt, value):
    put(image, resource(pe, check_program.RT_DIALOG).data_offset + offset, fmt, value)


def subsystem(image, pe):
    put(image, pe.u32(0x3C) + 24 + 68, 'H', 3)


def mingw_runtime_import(image, pe):
    at = bytes(image).index(b'msvcrt.dll\0')
    image[at:at + 10] = b'libgcc.dll'


def swap_grey_and_light_grey(image, pe):
    palette = resource(pe, check_program.RT_ICON).data_offset + 40
    grey, light = palette + 4 * 7, palette + 4 * 8
    image[grey:grey + 4], image[light:light + 4] = image[light:light + 4], image[grey:grey + 4]


def retype_field_descriptions(image, pe):
    """The raw-data resource becomes a string table (type 6)."""
    root = pe.offset_of(pe.directory(pe_file.DIRECTORY_RESOURCE)[0])
    named, numbered = struct.unpack_from('<HH', image, root + 12)
    for i in range(named + numbered):
        entry = root + 16 + 8 * i
        if pe.u32(entry) == check_program.RT_RCDATA:
            put(image, entry, 'I', 6)
            return
    raise AssertionError('no raw-data type entry')


def rename_import(new_name):
    """The first imported function with a name at least as long is renamed."""
    def spoil(image, pe):
        for _, name, offset in pe.imported_functions():
            if offset is not None and len(name) >= len(new_name):
                image[offset:offset + len(name)] = new_name.encode().ljust(len(name), b'\0')
                return
        raise AssertionError('no imported name as long as %r' % new_name)
    return spoil


def tls_directory(image, pe):
    """Data directory 9 names 24 bytes of .rdata, as a TLS directory would."""
    directories = pe.u32(0x3C) + 24 + (96 if pe.magic == pe_file.MAGIC_PE32 else 112)
    rdata = next(s for s in pe.sections if s[0] == '.rdata')
    put(image, directories + 8 * pe_file.DIRECTORY_TLS, 'I', rdata[1])
    put(image, directories + 8 * pe_file.DIRECTORY_TLS + 4, 'I', 24)


def pseudo_relocation(image, pe):
    """The last 24 bytes of .rdata become a list of one pseudo-relocation:
    the header 0, 0, 1 and an entry from the import address table into the
    code, as the linker writes one for data imported from a DLL."""
    _, rva, _, raw_offset, raw_size = next(s for s in pe.sections if s[0] == '.rdata')
    end = raw_offset + min(pe.virtual_sizes['.rdata'], raw_size)
    address_table = pe.directory(pe_file.DIRECTORY_IMPORT_ADDRESS_TABLE)[0]
    struct.pack_into('<6I', image, end - 24, 0, 0, 1, address_table, pe.entry_point,
                     32 if pe.magic == pe_file.MAGIC_PE32 else 64)


def entry_without_realignment(image, pe):
    """The entry's "and esp, -16" becomes three no-operations."""
    entry = pe.offset_of(pe.entry_point)
    at = bytes(image).index(check_program.STACK_REALIGNMENT[0], entry,
                            entry + check_program.ENTRY_PROLOGUE_BYTES)
    image[at:at + 3] = b'\x90\x90\x90'


def language(image, pe):
    put(image, resource(pe, check_program.RT_RCDATA).language_entry_offset, 'I', 1031)


def at_resource(type_id, offset, fmt, value):
    return lambda image, pe: put(image, resource(pe, type_id).data_offset + offset, fmt, value)


# (row, spoils the copy, architecture asked for or None for the real one, failure it must name)
ROWS = [
    ('other architecture asked', None, 'other', 'machine: '),
    ('console subsystem', subsystem, None, 'subsystem (2 = Windows GUI, no console)'),
    ('MinGW run-time DLL imported', mingw_runtime_import, None, 'imports: libgcc.dll'),
    ('a TLS directory', tls_directory, None, 'thread-local data: TLS directory (data directory 9)'),
    ('TlsAlloc imported', rename_import('TlsAlloc'), None, 'thread-local data: TlsAlloc imported'),
    ('FlsAlloc imported', rename_import('FlsAlloc'), None, 'thread-local data: FlsAlloc imported'),
    ('_onexit imported', rename_import('_onexit'), None, 'exit handlers: _onexit imported'),
    ('a pseudo-relocation', pseudo_relocation, None,
     'pseudo-relocations (data imported from a DLL) at the end of .rdata: got 1'),
    ('dialog made visible', lambda i, p: dialog_at(i, p, 0, 'I', 0x90C800C4), None,
     'dialog 101 header style'),
    ('dialog with extended style', lambda i, p: dialog_at(i, p, 4, 'I', 0x8), None,
     'dialog 101 header extended style'),
    ('dialog one unit wider', lambda i, p: dialog_at(i, p, 14, 'h', 143), None,
     'dialog 101 header width'),
    ('dialog caption "2"', lambda i, p: dialog_at(i, p, 22, 'H', ord('2')), None,
     "dialog 101 header caption: got '2'"),
    ('dialog font 9 points', lambda i, p: dialog_at(i, p, 26, 'H', 9), None,
     'dialog 101 header font size'),
    ('a fifth control counted', lambda i, p: dialog_at(i, p, 8, 'H', 5), None,
     'dialog 101 header number of controls'),
    ('combo box without CBS_DROPDOWN', lambda i, p: dialog_at(i, p, 220, 'I', 0x50230200), None,
     'dialog 101 item 3 (id 1015) style'),
    ('combo box with extended style', lambda i, p: dialog_at(i, p, 224, 'I', 0x200), None,
     'dialog 101 item 3 (id 1015) extended style'),
    ('first static text moved', lambda i, p: dialog_at(i, p, 56 + 8, 'h', 21), None,
     'dialog 101 item 1 (id 1001) x'),
    ('second static text renumbered', lambda i, p: dialog_at(i, p, 132 + 16, 'H', 1025), None,
     'dialog 101 item 2 (id 1024) id'),
    ('button of class Static', lambda i, p: dialog_at(i, p, 252 + 20, 'H', 0x82), None,
     'dialog 101 item 4 (id 1) class'),
    ('button text "OX"', lambda i, p: dialog_at(i, p, 252 + 24, 'H', ord('X')), None,
     "dialog 101 item 4 (id 1) text: got 'OX'"),
    ('combo box with creation data', lambda i, p: dialog_at(i, p, 248, 'H', 2), None,
     'dialog 101 item 3 (id 1015) creation data size'),
    ('padding not zero', lambda i, p: dialog_at(i, p, 218, 'H', 0x20), None,
     'dialog 101 item 3 (id 1015) padding before it'),
    ('field descriptions without a blank', at_resource(check_program.RT_RCDATA, 7, 'B', 10), None,
     'field descriptions 101 byte 7'),
    ('field descriptions with one zero', at_resource(check_program.RT_RCDATA, 20, 'B', 32), None,
     'field descriptions 101 byte 20'),
    ('icon group of 256 colours', at_resource(check_program.RT_GROUP_ICON, 8, 'B', 0), None,
     'icon group ICON1 colour count'),
    ('icon group 8 bits per pixel', at_resource(check_program.RT_GROUP_ICON, 12, 'H', 8), None,
     'icon group ICON1 bits per pixel'),
    ('icon group names image 2', at_resource(check_program.RT_GROUP_ICON, 18, 'H', 2), None,
     'icon group ICON1 image id'),
    ('icon compressed', at_resource(check_program.RT_ICON, 16, 'I', 2), None,
     'icon 1 bitmap header compression'),
    ('icon with a resolution', at_resource(check_program.RT_ICON, 24, 'i', 2835), None,
     'icon 1 bitmap header x pixels per metre'),
    ('icon grey and light grey swapped', swap_grey_and_light_grey, None,
     'icon 1 palette entry 7 (grey)'),
    ('field descriptions in German', language, None,
     'resource type 10 name 101 language: got 1031'),
    ('field descriptions stored as a string table', retype_field_descriptions, None,
     'resource type 6 name 101 (21 bytes): not expected'),
]

# The rows for the 32-bit program alone.
I386_ROWS = [
    ('entry without stack re-alignment', entry_without_realignment, None,
     'entry point re-aligns the stack'),
]


class CheckProgramCatches(unittest.TestCase):
    def run_checker(self, image, architecture, name):
        path = os.path.join(os.environ.get('TMPDIR', '/tmp'),
                            'check-program-%d-%s.exe' % (os.getpid(), name.replace(' ', '-')))
        with open(path, 'wb') as f:
            f.write(image)
        try:
            return check_program.check_program(path, architecture)[0].failures
        finally:
            os.remove(path)

    def test_the_built_program_passes(self):
        with open(PROGRAM, 'rb') as f:
            image = f.read()
        self.assertEqual(self.run_checker(image, ARCHITECTURE, 'unchanged'), [])

    def test_each_spoilt_copy_fails_with_its_own_message(self):
        with open(PROGRAM, 'rb') as f:
            original = f.read()
        other = {'i386': 'amd64', 'amd64': 'i386'}[ARCHITECTURE]
        rows = ROWS + (I386_ROWS if ARCHITECTURE == 'i386' else [])
        for row, spoil, architecture, message in rows:
            with self.subTest(row=row):
                image = bytearray(original)
                if spoil:
                    spoil(image, pe_file.PeFile(bytes(original)))
                    self.assertNotEqual(bytes(image), original, 'row %r changed nothing' % row)
                failures = self.run_checker(bytes(image), other if architecture == 'other'
                                            else ARCHITECTURE, row)
                self.assertTrue(any(f.startswith(message) for f in failures),
                                'row %r: no failure starting %r among %r' % (row, message, failures))

    def test_a_file_that_is_no_program_fails(self):
        failures = self.run_checker(b'MZ' + bytes(100), ARCHITECTURE, 'no-program')
        self.assertTrue(failures and failures[0].startswith('the program file cannot be read'),
                        failures)


if __name__ == '__main__':
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    PROGRAM, ARCHITECTURE = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
