// Names from outside the page (a link's, a file's) as its texts show them,
// by the desktop programs' rule (platform/Printable.cpp): text passes, so
// that a Chinese name stays readable, and each character that would act on
// the text around it or pass for something it is not is written as \xNN of
// its UTF-8 bytes: controls, the C1 controls, the line separators, the
// marks that reorder text and the backslash that the escapes begin with.
// The status line is one line and the message box keeps a name's line
// breaks, so a raw name could reverse the one or forge lines in the other.
const kUnsafe = /[\x00-\x1f\x7f-\x9f\\\u061c\u200e\u200f\u2028\u2029\u202a-\u202e\u2066-\u2069\ufeff]/g;

// Every unsafe character is below U+0800 or in the three-byte range.
function utf8Bytes(point) {
  if (point < 0x80)
    return [point];
  if (point < 0x800)
    return [0xc0 | (point >> 6), 0x80 | (point & 0x3f)];
  return [0xe0 | (point >> 12), 0x80 | ((point >> 6) & 0x3f), 0x80 | (point & 0x3f)];
}

export function printable(text) {
  return text.replace(kUnsafe, (character) => utf8Bytes(character.charCodeAt(0))
    .map((byte) => `\\x${byte.toString(16).padStart(2, '0')}`).join(''));
}
