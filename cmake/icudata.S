/* The ICU data subset, embedded under the symbol a static ICU looks for. */
    .section .rdata,"dr"
    .globl icudt72_dat
    .balign 16
icudt72_dat:
    .incbin ICU_DAT_FILE
