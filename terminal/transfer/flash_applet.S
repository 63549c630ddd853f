@ The flash-writing applet the PC loads into the model S processor's RAM (at 0x00201600) and runs
@ once per 256-byte page through the ROM monitor's "G" command. ARM state, ARMv4T.
@
@ Parameter block in RAM, filled by the PC before every run:
@   0x002013FC  notify flag: not 0 -> send 0x06 on the debug serial unit when the page is written
@   0x00201400  the 256 bytes of the page
@   0x00201500  the page index, counted from 0
@
@ On each run: own stack at 0x00201C00 (the caller's stack pointer and return address are kept),
@ wait for the flash to be ready, copy 64 words into the page latch (the page's flash addresses),
@ write the page with key 0x5A, wait for the end of programming, acknowledge, return.
@ A page index past the flash's 1024 pages writes nothing and is not acknowledged, so the PC
@ sees the failure instead of page 0 being overwritten.

        .arch   armv4t
        .arm
        .text
        .global flash_applet_entry

        .equ    STACK_TOP,   0x00201C00
        .equ    NOTIFY,      0x002013FC
        .equ    PAGE_DATA,   0x00201400
        .equ    PAGE_INDEX,  0x00201500
        .equ    FLASH_BASE,  0x00100000
        .equ    PAGE_COUNT,  1024
        .equ    MC_BASE,     0xFFFFFF00    @ memory controller
        .equ    MC_FCR,      0x64          @ flash command register
        .equ    MC_FSR,      0x68          @ flash status register
        .equ    FSR_READY,   0x01
        .equ    FSR_ERRORS,  0x0C          @ lock error, programming error
        .equ    DBGU_BASE,   0xFFFFF200    @ debug serial unit
        .equ    DBGU_SR,     0x14
        .equ    DBGU_THR,    0x1C
        .equ    SR_TXRDY,    0x02
        .equ    KEY_WRITE_PAGE, 0x5A000001

flash_applet_entry:
        mov     r12, sp                 @ the caller's stack
        ldr     sp, =STACK_TOP
        stmfd   sp!, {r4-r7, r12, lr}

        ldr     r4, =MC_BASE
1:      ldr     r0, [r4, #MC_FSR]       @ wait until the flash is ready
        tst     r0, #FSR_READY
        beq     1b

        ldr     r5, =PAGE_INDEX
        ldr     r5, [r5]
        cmp     r5, #PAGE_COUNT
        bhs     done                    @ no such page: nothing written, no acknowledgement

        ldr     r1, =PAGE_DATA
        ldr     r2, =FLASH_BASE
        add     r2, r2, r5, lsl #8      @ the page's flash address
        mov     r3, #64
2:      ldr     r0, [r1], #4            @ fill the page latch word by word
        str     r0, [r2], #4
        subs    r3, r3, #1
        bne     2b

        ldr     r0, =KEY_WRITE_PAGE
        orr     r0, r0, r5, lsl #8      @ page index in bits 8..17
        str     r0, [r4, #MC_FCR]

3:      ldr     r6, [r4, #MC_FSR]       @ wait for the end of programming
        tst     r6, #FSR_READY
        beq     3b
        tst     r6, #FSR_ERRORS         @ a refused page is not acknowledged
        bne     done

        ldr     r0, =NOTIFY
        ldr     r0, [r0]
        cmp     r0, #0
        beq     done
        ldr     r1, =DBGU_BASE
4:      ldr     r0, [r1, #DBGU_SR]      @ wait until the transmitter takes a byte
        tst     r0, #SR_TXRDY
        beq     4b
        mov     r0, #0x06
        str     r0, [r1, #DBGU_THR]

done:   ldmfd   sp!, {r4-r7, r12, lr}
        mov     sp, r12
        bx      lr

        .ltorg
        .org    1104, 0                 @ the applet's fixed size; the rest is zeros
