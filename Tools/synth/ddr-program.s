# A small program for the example capture: a prologue, a copy loop, a call and a return, so that
# the listing shows loads, stores, branches and a call as the processor fetches them.
    .section .text,"ax",@progbits
    .globl _start
_start:
    lis     1,0x0010
    ori     1,1,0x8000
    bl      main
1:  b       1b

main:
    mflr    0
    stwu    1,-32(1)
    stw     0,36(1)
    stw     31,28(1)
    mr      31,1
    lis     3,0x0010
    ori     3,3,0x0100
    lis     4,0x0010
    ori     4,4,0x0000
    li      5,4
    bl      copy
    lwz     11,0(1)
    lwz     0,4(11)
    mtlr    0
    lwz     31,-4(11)
    mr      1,11
    blr

copy:
    mtctr   5
    addi    3,3,-4
    addi    4,4,-4
2:  lwzu    6,4(4)
    stwu    6,4(3)
    bdnz    2b
    blr
    nop
