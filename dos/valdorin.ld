/* valdorin.ld - lays the DOS program out as one tiny-model segment, as a flat image from offset 0.
 *
 * The image opens with a layout record of two words, the entry point's offset and the end of the
 * stack, which the MZ header writer reads. The code, constants and data follow; .bss and the stack
 * lie behind the image, in memory the header's minimum allocation asks for. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = 0x1000;

SECTIONS
{
    . = 0;
    .image : {
        SHORT(_start)
        SHORT(__stack_top)
        KEEP(*(.startup))
        *(.text .text.*)
        *(.rodata .rodata.*)
        *(.data .data.*)
    }
    .bss (NOLOAD) : ALIGN(4) {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
    }
    . = ALIGN(16);
    . += STACK_SIZE;
    __stack_top = .;

    /* Nothing runs before the program but _start: static constructors would be left out. */
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    ASSERT(SIZEOF(.init_array) == 0, "static constructors are not run in the DOS build")

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(__stack_top < 0x10000, "the DOS program does not fit one 64 KiB segment")
