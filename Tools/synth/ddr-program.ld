ENTRY(_start)
SECTIONS
{
    .text 0x00010000 : { *(.text) }
    /DISCARD/ : { *(.comment) *(.note.GNU-stack) *(.gnu.attributes) }
}
