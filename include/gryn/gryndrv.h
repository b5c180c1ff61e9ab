/* gryndrv.h: the driver's settings interface for programs (the GRYNDrv calls of PRNDV140).
 *
 * A program reads the interface version that a printer's model supports, agrees on a version,
 * opens a handle on the driver's settings for one printer, asks capability records, reads and
 * changes settings through numbered status records, takes the finished devmode and reads a
 * last-error code. Usual order: GRYNDrvCheckAPIVer, GRYNDrvInit, GRYNDrvEnable, queries and
 * changes, GRYNDrvGetDevmode, GRYNDrvDisable.
 *
 * Threads: the interface version in force and the bitmaps of supported ids belong to the process
 * and are written without a lock; an enable or a version call for one printer changes the limits
 * under which every other handle works. One handle must not be used by two threads at once.
 *
 * Results: a size or a positive answer on success, 0 for "no" or an unsupported capability, -1 on
 * failure with a numeric last-error code kept per handle (from interface version 9 on). Printer
 * names and packet texts are 8-bit strings of the system code page. Every call opens the printer
 * by the handle's name and closes it before it returns.
 *
 * C99 and C++. */
#ifndef GRYN_GRYNDRV_H
#define GRYN_GRYNDRV_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define GRYNDRV_STATIC_ASSERT(condition, name) static_assert(condition, #name)
extern "C" {
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define GRYNDRV_STATIC_ASSERT(condition, name) _Static_assert(condition, #name)
#else
#define GRYNDRV_STATIC_ASSERT(condition, name) typedef char gryndrv_assert_##name[(condition) ? 1 : -1]
#endif

/* A handle on one printer's settings; 0 is no handle. */
typedef uint32_t GRYNDRV_HANDLE;

/* The highest interface version of this header. */
#define GRYNDRV_VERSION_MAX 16

/* Capability ids with a meaning of their own. */
#define GRYNDRV_CAPS_STATUS_BITMAP                                                                           \
    0u /* the bitmap of supported status ids (32 bytes below version 6, else 64) */

/* Capability ids of the all-capabilities block: 0x80000001 builds it and answers its address as
 * a 32-bit value (the block and its lists lie below 2 GiB; 0 on failure), 0x80000002 with the block
 * as the buffer frees it (1; a null block is accepted; a block the library did not issue or has
 * freed already answers 0 and nothing is freed). */
#define GRYNDRV_CAPS_BUILD_ALL 0x80000001u
#define GRYNDRV_CAPS_FREE_ALL 0x80000002u

/* Lists of capabilities: a size query with a null buffer answers the element count N, and the fill
 * with a buffer of N elements writes those N. A list that has grown since the size query (presets,
 * stamps and quality sets live in files another process can change) answers -1 and writes
 * nothing, so a caller asks the size again. Name slots are 24, 64 or 260 bytes per id; each name
 * is written whole within its slot with its terminator, or the list answers -1. */

/* The all-capabilities block (1144 bytes, little-endian): capN is the answer of capability N, a
 * pair16 or pair32 field the pair it writes, and a list its count with a pointer to its elements
 * (values, extent pairs {width, length} or name slots). A field whose status the model does not
 * support, or that the interface version in force does not have, is zero. */
typedef struct GRYNDrvAllCapsBlock {
    const uint8_t* statusBitmap; /* a copy of the supported-status bitmap (capability 0) */
    int32_t cap1;
    int32_t cap2Count;
    int32_t* cap2List;
    int32_t cap3Count;
    char (*cap3List)[24];
    int32_t cap4Count;
    int32_t* cap4List;
    int32_t cap5Count;
    char (*cap5List)[64];
    int32_t cap6Count;
    int32_t* cap6List;
    int32_t cap7Count;
    char (*cap7List)[64];
    int32_t cap8;
    int32_t cap9;
    int32_t cap10Count;
    int32_t* cap10List;
    int32_t cap11Count;
    char (*cap11List)[64];
    int32_t cap12Count;
    int32_t (*cap12List)[2];
    int16_t cap13[2];
    int16_t cap14[2];
    int32_t cap15Count;
    int32_t* cap15List;
    int32_t cap16Count;
    char (*cap16List)[64];
    int32_t cap17;
    int32_t cap18Count;
    int32_t* cap18List;
    int32_t cap19;
    int16_t cap20[2];
    int16_t cap21[2];
    int32_t cap22;
    int32_t cap23;
    int32_t cap24;
    int32_t cap25;
    int32_t cap26;
    int32_t cap27;
    int32_t cap28;
    int32_t cap29;
    int32_t cap30Count;
    int32_t* cap30List;
    int32_t cap31;
    int32_t cap32Count;
    int32_t* cap32List;
    int32_t cap33Count;
    char (*cap33List)[64];
    int32_t cap34;
    int32_t cap35;
    int32_t cap36;
    int32_t cap37;
    int32_t cap38;
    int32_t cap39Count;
    int32_t* cap39List;
    int32_t cap40Count;
    int32_t* cap40List;
    int32_t cap41Count;
    int32_t* cap41List;
    int32_t cap42;
    int32_t cap43;
    int32_t cap44;
    int32_t cap45Count;
    int32_t* cap45List;
    int32_t cap46;
    int32_t cap47Count;
    int32_t* cap47List;
    int32_t cap48;
    int32_t cap49;
    int32_t cap50;
    int32_t cap51;
    int32_t cap52;
    int32_t cap53;
    int32_t cap54Count;
    int32_t* cap54List;
    int32_t cap55;
    int32_t cap56Count;
    int32_t* cap56List;
    int32_t cap57;
    int32_t cap66Count;
    int32_t* cap66List;
    int32_t cap67Count;
    int32_t* cap67List;
    int32_t cap60;
    int32_t cap257;
    int32_t cap61Count;
    int32_t* cap61List;
    int32_t cap62;
    int32_t cap258;
    int32_t cap259;
    int32_t cap63;
    int32_t cap260;
    int32_t cap261;
    int32_t cap64;
    int32_t cap262;
    int32_t cap263;
    int32_t cap65;
    int32_t cap264;
    int32_t cap265;
    int32_t cap266Count;
    int32_t* cap266List;
    int32_t cap267Count;
    char (*cap267List)[64];
    int32_t cap268Count;
    int32_t* cap268List;
    int32_t cap269Count;
    char (*cap269List)[64];
    int32_t cap270;
    int32_t cap271Count;
    int32_t* cap271List;
    int32_t cap272Count;
    char (*cap272List)[64];
    int32_t cap69;
    int32_t cap273;
    int32_t cap274;
    int32_t cap275Count;
    int32_t* cap275List;
    int32_t cap70;
    int32_t cap71;
    int32_t cap72;
    int32_t cap73;
    int32_t cap74;
    int32_t cap75Count;
    int32_t* cap75List;
    int32_t cap76;
    int32_t cap77Count;
    int32_t* cap77List;
    int32_t cap78;
    int32_t cap79;
    int32_t cap80;
    int32_t cap81;
    int32_t cap82;
    int32_t cap83;
    int32_t cap276;
    int32_t cap277Count;
    int32_t* cap277List;
    int32_t cap278Count;
    int32_t* cap278List;
    int32_t cap279Count;
    char (*cap279List)[64];
    int32_t cap280;
    int32_t cap281Count;
    int32_t* cap281List;
    int32_t cap282Count;
    char (*cap282List)[64];
    int32_t cap85Count;
    int32_t* cap85List;
    int32_t cap86Count;
    char (*cap86List)[64];
    int32_t cap84;
    int32_t cap87;
    int32_t cap88;
    int32_t cap89;
    int32_t cap90;
    int32_t cap91;
    int32_t cap92Count;
    int32_t* cap92List;
    int32_t cap93Count;
    int32_t* cap93List;
    int32_t cap94;
    int32_t cap95;
    int32_t cap96;
    int32_t cap97;
    int32_t cap98;
    int32_t cap99;
    int32_t cap100;
    int32_t cap101;
    int32_t cap102;
    int32_t cap103Count;
    int32_t* cap103List;
    int32_t cap104Count;
    int32_t* cap104List;
    int32_t cap105Count;
    int32_t* cap105List;
    int32_t cap106Count;
    int32_t* cap106List;
    int32_t cap107Count;
    int32_t* cap107List;
    int32_t cap108;
    int32_t cap109Count;
    int32_t* cap109List;
    int32_t cap110;
    int32_t cap111;
    int32_t cap112;
    int32_t cap113;
    int32_t cap114;
    int32_t cap115;
    int32_t cap116;
    int32_t cap117;
    int32_t cap118;
    int32_t cap119;
    int32_t cap120;
    int32_t cap121;
    int32_t cap122;
    int32_t cap123;
    int32_t cap124[2];
    int32_t cap125[2];
    int32_t cap126;
    int32_t cap127Count;
    char (*cap127List)[260];
} GRYNDrvAllCapsBlock;

GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvAllCapsBlock) == 1144, all_caps_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, statusBitmap) == 0, all_caps_bitmap);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap1) == 8, all_caps_1);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap2Count) == 12, all_caps_2_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap2List) == 16, all_caps_2_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap3Count) == 24, all_caps_3_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap3List) == 32, all_caps_3_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap4Count) == 40, all_caps_4_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap4List) == 48, all_caps_4_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap5Count) == 56, all_caps_5_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap5List) == 64, all_caps_5_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap6Count) == 72, all_caps_6_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap6List) == 80, all_caps_6_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap7Count) == 88, all_caps_7_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap7List) == 96, all_caps_7_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap8) == 104, all_caps_8);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap9) == 108, all_caps_9);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap10Count) == 112, all_caps_10_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap10List) == 120, all_caps_10_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap11Count) == 128, all_caps_11_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap11List) == 136, all_caps_11_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap12Count) == 144, all_caps_12_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap12List) == 152, all_caps_12_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap13) == 160, all_caps_13);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap14) == 164, all_caps_14);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap15Count) == 168, all_caps_15_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap15List) == 176, all_caps_15_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap16Count) == 184, all_caps_16_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap16List) == 192, all_caps_16_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap17) == 200, all_caps_17);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap18Count) == 204, all_caps_18_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap18List) == 208, all_caps_18_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap19) == 216, all_caps_19);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap20) == 220, all_caps_20);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap21) == 224, all_caps_21);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap22) == 228, all_caps_22);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap23) == 232, all_caps_23);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap24) == 236, all_caps_24);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap25) == 240, all_caps_25);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap26) == 244, all_caps_26);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap27) == 248, all_caps_27);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap28) == 252, all_caps_28);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap29) == 256, all_caps_29);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap30Count) == 260, all_caps_30_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap30List) == 264, all_caps_30_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap31) == 272, all_caps_31);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap32Count) == 276, all_caps_32_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap32List) == 280, all_caps_32_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap33Count) == 288, all_caps_33_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap33List) == 296, all_caps_33_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap34) == 304, all_caps_34);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap35) == 308, all_caps_35);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap36) == 312, all_caps_36);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap37) == 316, all_caps_37);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap38) == 320, all_caps_38);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap39Count) == 324, all_caps_39_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap39List) == 328, all_caps_39_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap40Count) == 336, all_caps_40_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap40List) == 344, all_caps_40_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap41Count) == 352, all_caps_41_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap41List) == 360, all_caps_41_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap42) == 368, all_caps_42);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap43) == 372, all_caps_43);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap44) == 376, all_caps_44);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap45Count) == 380, all_caps_45_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap45List) == 384, all_caps_45_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap46) == 392, all_caps_46);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap47Count) == 396, all_caps_47_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap47List) == 400, all_caps_47_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap48) == 408, all_caps_48);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap49) == 412, all_caps_49);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap50) == 416, all_caps_50);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap51) == 420, all_caps_51);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap52) == 424, all_caps_52);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap53) == 428, all_caps_53);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap54Count) == 432, all_caps_54_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap54List) == 440, all_caps_54_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap55) == 448, all_caps_55);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap56Count) == 452, all_caps_56_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap56List) == 456, all_caps_56_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap57) == 464, all_caps_57);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap66Count) == 468, all_caps_66_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap66List) == 472, all_caps_66_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap67Count) == 480, all_caps_67_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap67List) == 488, all_caps_67_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap60) == 496, all_caps_60);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap257) == 500, all_caps_257);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap61Count) == 504, all_caps_61_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap61List) == 512, all_caps_61_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap62) == 520, all_caps_62);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap258) == 524, all_caps_258);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap259) == 528, all_caps_259);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap63) == 532, all_caps_63);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap260) == 536, all_caps_260);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap261) == 540, all_caps_261);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap64) == 544, all_caps_64);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap262) == 548, all_caps_262);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap263) == 552, all_caps_263);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap65) == 556, all_caps_65);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap264) == 560, all_caps_264);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap265) == 564, all_caps_265);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap266Count) == 568, all_caps_266_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap266List) == 576, all_caps_266_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap267Count) == 584, all_caps_267_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap267List) == 592, all_caps_267_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap268Count) == 600, all_caps_268_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap268List) == 608, all_caps_268_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap269Count) == 616, all_caps_269_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap269List) == 624, all_caps_269_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap270) == 632, all_caps_270);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap271Count) == 636, all_caps_271_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap271List) == 640, all_caps_271_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap272Count) == 648, all_caps_272_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap272List) == 656, all_caps_272_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap69) == 664, all_caps_69);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap273) == 668, all_caps_273);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap274) == 672, all_caps_274);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap275Count) == 676, all_caps_275_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap275List) == 680, all_caps_275_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap70) == 688, all_caps_70);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap71) == 692, all_caps_71);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap72) == 696, all_caps_72);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap73) == 700, all_caps_73);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap74) == 704, all_caps_74);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap75Count) == 708, all_caps_75_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap75List) == 712, all_caps_75_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap76) == 720, all_caps_76);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap77Count) == 724, all_caps_77_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap77List) == 728, all_caps_77_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap78) == 736, all_caps_78);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap79) == 740, all_caps_79);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap80) == 744, all_caps_80);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap81) == 748, all_caps_81);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap82) == 752, all_caps_82);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap83) == 756, all_caps_83);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap276) == 760, all_caps_276);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap277Count) == 764, all_caps_277_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap277List) == 768, all_caps_277_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap278Count) == 776, all_caps_278_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap278List) == 784, all_caps_278_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap279Count) == 792, all_caps_279_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap279List) == 800, all_caps_279_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap280) == 808, all_caps_280);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap281Count) == 812, all_caps_281_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap281List) == 816, all_caps_281_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap282Count) == 824, all_caps_282_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap282List) == 832, all_caps_282_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap85Count) == 840, all_caps_85_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap85List) == 848, all_caps_85_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap86Count) == 856, all_caps_86_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap86List) == 864, all_caps_86_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap84) == 872, all_caps_84);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap87) == 876, all_caps_87);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap88) == 880, all_caps_88);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap89) == 884, all_caps_89);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap90) == 888, all_caps_90);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap91) == 892, all_caps_91);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap92Count) == 896, all_caps_92_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap92List) == 904, all_caps_92_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap93Count) == 912, all_caps_93_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap93List) == 920, all_caps_93_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap94) == 928, all_caps_94);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap95) == 932, all_caps_95);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap96) == 936, all_caps_96);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap97) == 940, all_caps_97);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap98) == 944, all_caps_98);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap99) == 948, all_caps_99);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap100) == 952, all_caps_100);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap101) == 956, all_caps_101);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap102) == 960, all_caps_102);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap103Count) == 964, all_caps_103_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap103List) == 968, all_caps_103_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap104Count) == 976, all_caps_104_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap104List) == 984, all_caps_104_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap105Count) == 992, all_caps_105_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap105List) == 1000, all_caps_105_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap106Count) == 1008, all_caps_106_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap106List) == 1016, all_caps_106_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap107Count) == 1024, all_caps_107_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap107List) == 1032, all_caps_107_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap108) == 1040, all_caps_108);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap109Count) == 1044, all_caps_109_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap109List) == 1048, all_caps_109_list);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap110) == 1056, all_caps_110);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap111) == 1060, all_caps_111);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap112) == 1064, all_caps_112);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap113) == 1068, all_caps_113);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap114) == 1072, all_caps_114);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap115) == 1076, all_caps_115);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap116) == 1080, all_caps_116);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap117) == 1084, all_caps_117);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap118) == 1088, all_caps_118);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap119) == 1092, all_caps_119);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap120) == 1096, all_caps_120);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap121) == 1100, all_caps_121);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap122) == 1104, all_caps_122);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap123) == 1108, all_caps_123);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap124) == 1112, all_caps_124);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap125) == 1120, all_caps_125);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap126) == 1128, all_caps_126);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap127Count) == 1132, all_caps_127_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAllCapsBlock, cap127List) == 1136, all_caps_127_list);

/* Request flags of GRYNDrvGetDevmode (the first present decides). */
#define GRYNDRV_DEVMODE_DEFAULTS 0x1
#define GRYNDRV_DEVMODE_NEW 0x2
#define GRYNDRV_DEVMODE_REFRESH 0x4
#define GRYNDRV_DEVMODE_MERGE 0x8 /* GRYNDrvGetDevmodeEx only, as the whole flags value */
/* Modifiers of the defaults and new requests: the device asked quietly (0x10), the notification
 * capabilities read (0x20, version 10 and above), the preset list refreshed (0x40, version 11 on). */
#define GRYNDRV_DEVMODE_DEVICE_QUERY 0x10
#define GRYNDRV_DEVMODE_NOTIFY_CAPS 0x20
#define GRYNDRV_DEVMODE_PRESETS 0x40
/* The devmode that GRYNDrvGetDevmode hands out: public part (220 bytes) and private part. */
#define GRYNDRV_DEVMODE_BYTES 1236

/* Modes of GRYNDrvSetStatus. */
#define GRYNDRV_SET_ACCEPT_NEWER                                                                             \
    0 /* a packet newer than the driver's is taken; the answer is the driver's version */
#define GRYNDRV_SET_REFUSE_NEWER                                                                             \
    2 /* a packet newer than the driver's is refused with the driver's version                               \
       */

/* Last-error codes (GRYNDrvGetLastError). */
#define GRYNDRV_ERROR_NONE 0
#define GRYNDRV_ERROR_REQUEST_FLAG 1   /* no known request flag */
#define GRYNDRV_ERROR_NOT_SUPPORTED 2  /* the id is not supported at the version in force */
#define GRYNDRV_ERROR_NO_POINTER 5     /* a required pointer is missing */
#define GRYNDRV_ERROR_PACKET_VERSION 6 /* the packet version is refused */
#define GRYNDRV_ERROR_REFUSED 7        /* the rules disable or hide the setting, or the values are refused */
#define GRYNDRV_ERROR_FONT 8           /* a font named in the packet is not installed */
#define GRYNDRV_ERROR_STAMP 9          /* the interface's own stamp does not exist */
#define GRYNDRV_ERROR_FILE 10          /* a settings, image or overlay file is missing or unusable */
#define GRYNDRV_ERROR_TEXT 11          /* a text of the packet is not acceptable */
#define GRYNDRV_ERROR_NOT_ADMINISTRATOR 14
#define GRYNDRV_ERROR_RECALCULATION 15
#define GRYNDRV_ERROR_INTERNAL 100
#define GRYNDRV_ERROR_DEVICE_QUERY 200 /* 200 to 202: the device query failed */
#define GRYNDRV_ERROR_USER_MACRO 1000
#define GRYNDRV_ERROR_SETTINGS_FILE 1001
#define GRYNDRV_ERROR_TERMINAL_SERVER 1002

#pragma pack(push, 1)

/* What a program tells GRYNDrvInit. */
typedef struct GRYNDrvCallerInfo {
    uint32_t reserved;     /* not read */
    int32_t callerVersion; /* the highest interface version the program was built for */
} GRYNDrvCallerInfo;

/* The start of every status packet; the record's fields follow from offset 4 (little-endian;
 * texts NUL-terminated in fixed slots). */
typedef struct GRYNDrvStatusPacket {
    uint32_t version; /* set: the layout the caller filled; get: written by the driver */
    uint8_t fields[1];
} GRYNDrvStatusPacket;

/* ---- Status packets 1 to 17 ---- */

/* Status 1: a settings file. Set loads it; get describes it (the preset name and comment stored
 * in it, the comment's "\n" pairs as CR LF). Texts are system-code-page text, NUL-terminated
 * within their slots; a path without a terminator in its 260 bytes is refused. */
typedef struct GRYNDrvSettingsFilePacket {
    uint32_t version;
    char path[260];
    char presetName[37];
    char presetComment[513];
    uint8_t unused[10];
} GRYNDrvSettingsFilePacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvSettingsFilePacket) == 824, settings_file_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvSettingsFilePacket, path) == 4, settings_file_path);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvSettingsFilePacket, presetName) == 264, settings_file_name);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvSettingsFilePacket, presetComment) == 301, settings_file_comment);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvSettingsFilePacket, unused) == 814, settings_file_unused);

/* Status 2 to 6 and 9: one value (tray, media type, output tray, colour, orientation, copies). */
typedef struct GRYNDrvValuePacket {
    uint32_t version;
    uint32_t value;
    uint8_t unused[24];
} GRYNDrvValuePacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvValuePacket) == 32, value_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvValuePacket, value) == 4, value_value);

/* Status 7 (paper) and 8 (output paper): the size id, the user width and length in the display
 * unit (0.1 mm or 0.01 inch), the user-size orientation. A user size is kept portrait: a width
 * above the length comes back swapped. */
typedef struct GRYNDrvPaperPacket {
    uint32_t version;
    uint32_t paperSize;
    int32_t width;
    int32_t length;
    uint32_t orientation;
    uint8_t unused[12];
} GRYNDrvPaperPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvPaperPacket) == 32, paper_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPaperPacket, paperSize) == 4, paper_paper);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPaperPacket, width) == 8, paper_width);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPaperPacket, length) == 12, paper_length);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPaperPacket, orientation) == 16, paper_orientation);

/* Status 10: print method with the job's texts. A flag says a field is given (set) or filled
 * (get); get never fills the job and stored-job passwords. */
typedef struct GRYNDrvPrintMethodPacket {
    uint32_t version;
    uint32_t method;
    uint32_t flags;
    char userId[9];
    char jobPassword[5];
    char storedPassword[5];
    char ownerName[17];
    char documentName[17];
    char mergeFileName[65];
    char overlayPath[260];
    char jobPassword8[9];
    char storedPassword8[9];
    char documentName8[17];
    char documentName9[17];
    char storedPassword9[9];
    char documentName10[17];
    char storedPassword10[9];
    uint8_t padding[3];
    uint32_t sharedPrintData;
} GRYNDrvPrintMethodPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvPrintMethodPacket) == 484, print_method_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPrintMethodPacket, method) == 4, print_method_method);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPrintMethodPacket, flags) == 8, print_method_flags);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPrintMethodPacket, userId) == 12, print_method_user);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPrintMethodPacket, jobPassword) == 21, print_method_job);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPrintMethodPacket, storedPassword) == 26, print_method_stored);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPrintMethodPacket, ownerName) == 31, print_method_owner);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPrintMethodPacket, documentName) == 48, print_method_document);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPrintMethodPacket, mergeFileName) == 65, print_method_merge);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPrintMethodPacket, overlayPath) == 130, print_method_overlay);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPrintMethodPacket, jobPassword8) == 390, print_method_job8);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPrintMethodPacket, storedPassword8) == 399, print_method_stored8);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPrintMethodPacket, documentName8) == 408, print_method_document8);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPrintMethodPacket, documentName9) == 425, print_method_document9);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPrintMethodPacket, storedPassword9) == 442, print_method_stored9);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPrintMethodPacket, documentName10) == 451, print_method_document10);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPrintMethodPacket, storedPassword10) == 468, print_method_stored10);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPrintMethodPacket, sharedPrintData) == 480, print_method_shared);

/* Status 11: scale, with its switch (0 turns the function off). */
typedef struct GRYNDrvScalePacket {
    uint32_t version;
    uint32_t scaleType;
    uint32_t scaleH;
    uint32_t scaleV;
    uint32_t centering;
    uint8_t unused[8];
    uint32_t switchOn;
} GRYNDrvScalePacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvScalePacket) == 32, scale_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvScalePacket, scaleType) == 4, scale_type);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvScalePacket, scaleH) == 8, scale_h);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvScalePacket, scaleV) == 12, scale_v);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvScalePacket, centering) == 16, scale_centering);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvScalePacket, switchOn) == 28, scale_switch);

/* Status 12 (cover) and 13 (mark paper): the sheet type and its input tray, with the switch. */
typedef struct GRYNDrvCoverPacket {
    uint32_t version;
    uint32_t type;
    uint32_t tray;
    uint8_t unused[16];
    uint32_t switchOn;
} GRYNDrvCoverPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvCoverPacket) == 32, cover_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvCoverPacket, type) == 4, cover_type);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvCoverPacket, tray) == 8, cover_tray);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvCoverPacket, switchOn) == 28, cover_switch);

/* Status 14: N-up type and line, with the switch. */
typedef struct GRYNDrvNupPacket {
    uint32_t version;
    uint32_t nupType;
    uint32_t nupLine;
    uint8_t unused[16];
    uint32_t switchOn;
} GRYNDrvNupPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvNupPacket) == 32, nup_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvNupPacket, nupType) == 4, nup_type);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvNupPacket, nupLine) == 8, nup_line);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvNupPacket, switchOn) == 28, nup_switch);

/* Status 15: duplex type and the odd- and even-page margins in 0.1 mm, with the switch. */
typedef struct GRYNDrvDuplexPacket {
    uint32_t version;
    uint32_t duplexType;
    int32_t marginOdd;
    int32_t marginEven;
    uint8_t unused[12];
    uint32_t switchOn;
} GRYNDrvDuplexPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvDuplexPacket) == 32, duplex_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvDuplexPacket, duplexType) == 4, duplex_type);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvDuplexPacket, marginOdd) == 8, duplex_odd);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvDuplexPacket, marginEven) == 12, duplex_even);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvDuplexPacket, switchOn) == 28, duplex_switch);

/* Status 16: a watermark definition, kept as the interface's own stamp (id 256 of status 17). */
typedef struct GRYNDrvWatermarkPacket {
    uint32_t version;
    uint32_t kind;
    uint32_t position;
    uint32_t opaque;
    uint32_t pages;
    uint32_t fontStyle;
    uint32_t effect;
    uint32_t colour;
    uint32_t density;
    uint32_t fontSize;
    uint32_t angle;
    char text[33];
    char fontName[32];
    char imageFile[260];
    uint8_t padding[3];
    uint32_t linePitch;
    uint32_t textPattern;
    uint32_t tilePattern;
    uint32_t tileColour;
    uint32_t tileDensity;
    uint32_t tileMask;
    uint32_t tileRotate;
    uint32_t secretPattern;
    uint8_t reserved[8];
    uint32_t twoPlanePrint;
    uint32_t stampOrder;
} GRYNDrvWatermarkPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvWatermarkPacket) == 420, watermark_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, kind) == 4, watermark_kind);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, position) == 8, watermark_position);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, opaque) == 12, watermark_opaque);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, pages) == 16, watermark_pages);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, fontStyle) == 20, watermark_style);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, effect) == 24, watermark_effect);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, colour) == 28, watermark_colour);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, density) == 32, watermark_density);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, fontSize) == 36, watermark_font_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, angle) == 40, watermark_angle);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, text) == 44, watermark_text);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, fontName) == 77, watermark_font);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, imageFile) == 109, watermark_image);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, linePitch) == 372, watermark_pitch);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, textPattern) == 376, watermark_text_pattern);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, tilePattern) == 380, watermark_tile_pattern);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, tileColour) == 384, watermark_tile_colour);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, tileDensity) == 388, watermark_tile_density);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, tileMask) == 392, watermark_tile_mask);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, tileRotate) == 396, watermark_tile_rotate);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, secretPattern) == 400, watermark_secret);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, twoPlanePrint) == 412, watermark_two_plane);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkPacket, stampOrder) == 416, watermark_order);

/* Status 17: the watermark in use (256 the interface's own stamp, else the stamp number plus 1),
 * with the switch. */
typedef struct GRYNDrvWatermarkSelectPacket {
    uint32_t version;
    uint32_t watermarkId;
    uint8_t unused[20];
    uint32_t switchOn;
} GRYNDrvWatermarkSelectPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvWatermarkSelectPacket) == 32, watermark_select_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkSelectPacket, watermarkId) == 4, watermark_select_id);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvWatermarkSelectPacket, switchOn) == 28, watermark_select_switch);

/* ---- Status packets 18 to 35 ---- */

/* Statuses 22 to 25, 27 and 29 to 33 take a value packet: the value at offset 4 (32 bytes). */

/* Status 18: the shift margins; setting them turns the margin function on (switch not read). */
typedef struct GRYNDrvMarginPacket {
    uint32_t version;
    uint32_t shiftDirection; /* vdmShiftDir */
    int32_t shiftX;          /* horizontal shift, 0.1 mm (get: 0 while the function is off) */
    int32_t shiftY;          /* vertical shift, 0.1 mm */
    uint8_t reserved[12];
    uint32_t switchOn; /* read only by the check after a set */
} GRYNDrvMarginPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvMarginPacket) == 32, margin_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvMarginPacket, shiftDirection) == 4, margin_direction);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvMarginPacket, shiftX) == 8, margin_x);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvMarginPacket, shiftY) == 12, margin_y);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvMarginPacket, switchOn) == 28, margin_switch);

/* Status 19: sorting (version 1; version 2 adds the separation sheets). */
typedef struct GRYNDrvSortPacket {
    uint32_t version;
    uint32_t sortType;        /* vdmSortType */
    uint32_t separationSheet; /* version 2: vdmExtOutput2SeparationSheet */
    uint32_t separationCycle; /* version 2: vdmSeparationSheetCycle */
    uint8_t reserved[12];
    uint32_t switchOn; /* 0 turns sorting off */
} GRYNDrvSortPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvSortPacket) == 32, sort_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvSortPacket, sortType) == 4, sort_type);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvSortPacket, separationSheet) == 8, sort_sheet);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvSortPacket, separationCycle) == 12, sort_cycle);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvSortPacket, switchOn) == 28, sort_switch);

/* Statuses 20 (stapling, vdmStapleType) and 21 (punching, vdmPunchType). */
typedef struct GRYNDrvFinishingPacket {
    uint32_t version;
    uint32_t type;
    uint8_t reserved[20];
    uint32_t switchOn; /* 0 turns the function off */
} GRYNDrvFinishingPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvFinishingPacket) == 32, finishing_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvFinishingPacket, type) == 4, finishing_type);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvFinishingPacket, switchOn) == 28, finishing_switch);

/* Status 26: the user id (the first part of the version-1 print-method packet). */
#define GRYNDRV_USER_ID_FILLED 0x1
typedef struct GRYNDrvUserIdPacket {
    uint32_t version;
    uint32_t reserved1;
    uint32_t flags; /* get: GRYNDRV_USER_ID_FILLED when a user id is given */
    char userId[9]; /* up to 8 letters and digits, NUL-terminated */
    uint8_t reserved2[371];
} GRYNDrvUserIdPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvUserIdPacket) == 392, user_id_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvUserIdPacket, flags) == 8, user_id_flags);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvUserIdPacket, userId) == 12, user_id_text);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvUserIdPacket, reserved2) == 21, user_id_reserved);

/* Status 28: the paper rotation (version 2 adds the mode, version 3 the layouts of mode 1). */
typedef struct GRYNDrvRotationPacket {
    uint32_t version;
    uint32_t rotation;   /* vdmExtOutputPaperRotation */
    uint32_t mode;       /* version 2: vdmRotationMode */
    uint32_t nupLayout;  /* version 3: vdmNupLayout */
    uint32_t bookLayout; /* version 3: vdmBookLayout */
    uint8_t reserved[12];
} GRYNDrvRotationPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvRotationPacket) == 32, rotation_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvRotationPacket, rotation) == 4, rotation_rotation);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvRotationPacket, mode) == 8, rotation_mode);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvRotationPacket, nupLayout) == 12, rotation_nup);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvRotationPacket, bookLayout) == 16, rotation_book);

/* Status 34: the output resolution, a resolution code or the vdmDstResolutionBoth value. */
typedef struct GRYNDrvResolutionPacket {
    uint32_t version;
    uint32_t resolution;
    uint8_t reserved[24];
} GRYNDrvResolutionPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvResolutionPacket) == 32, resolution_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvResolutionPacket, resolution) == 4, resolution_value);

/* Status 35: the use of the four colour planes; four zeros are refused. */
typedef struct GRYNDrvPlanePacket {
    uint32_t version;
    uint32_t cyan;
    uint32_t magenta;
    uint32_t yellow;
    uint32_t black;
    uint8_t reserved[12];
} GRYNDrvPlanePacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvPlanePacket) == 32, plane_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPlanePacket, cyan) == 4, plane_cyan);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPlanePacket, magenta) == 8, plane_magenta);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPlanePacket, yellow) == 12, plane_yellow);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPlanePacket, black) == 16, plane_black);

/* ---- Status packets 38 to 54 ---- */

/* Statuses 38, 45, 48, 49, 52, 53 and 54 take a value packet: the value at offset 4 (32 bytes).
 * Status 54 is read only: 0 authentication off, 1 on, 2 on with the secure mode. */

/* Statuses 39 to 42 and 46: a colour adjustment. A set writes the setting itself, or its
 * alternate while the colour adjust mode is on; a get reports the setting and its three
 * alternates (text, lines, images). */
typedef struct GRYNDrvAdjustPacket {
    uint32_t version;
    uint8_t reserved1[4];
    int16_t value;
    int16_t alternate0;
    int16_t alternate1;
    int16_t alternate2;
    uint8_t reserved2[16];
} GRYNDrvAdjustPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvAdjustPacket) == 32, adjust_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAdjustPacket, value) == 8, adjust_value);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAdjustPacket, alternate0) == 10, adjust_alternate0);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAdjustPacket, alternate1) == 12, adjust_alternate1);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAdjustPacket, alternate2) == 14, adjust_alternate2);

/* Status 43: the colour balance; a get adds red, green and blue of each alternate column. */
typedef struct GRYNDrvColorBalancePacket {
    uint32_t version;
    uint8_t reserved[4];
    int16_t red;
    int16_t green;
    int16_t blue;
    int16_t alternates0[3];
    int16_t alternates1[3];
    int16_t alternates2[3];
} GRYNDrvColorBalancePacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvColorBalancePacket) == 32, balance_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvColorBalancePacket, red) == 8, balance_red);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvColorBalancePacket, green) == 10, balance_green);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvColorBalancePacket, blue) == 12, balance_blue);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvColorBalancePacket, alternates0) == 14, balance_alternates0);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvColorBalancePacket, alternates1) == 20, balance_alternates1);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvColorBalancePacket, alternates2) == 26, balance_alternates2);

/* Status 47: the header and footer (version 1: 104 bytes from interface version 8; version 2 adds
 * the order of the parts, 108 bytes from interface version 10). */
#define GRYNDRV_HF_DATE 0x1
#define GRYNDRV_HF_PAGE 0x2
#define GRYNDRV_HF_STRING 0x4
typedef struct GRYNDrvHeaderFooterPacket {
    uint32_t version;
    uint32_t parts;    /* GRYNDRV_HF_...; a set clears the other bits in the packet */
    char fontName[32]; /* NUL-terminated, an installed font */
    uint32_t fontPoint;
    uint32_t datePosition;
    uint32_t dateForm;
    uint32_t pagePosition;
    uint32_t pageForm;
    uint32_t stringPosition;
    uint32_t stringForm; /* 2: the text below */
    char text[36];       /* NUL-terminated */
    uint32_t order;      /* version 2 */
} GRYNDrvHeaderFooterPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvHeaderFooterPacket) == 108, header_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvHeaderFooterPacket, parts) == 4, header_parts);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvHeaderFooterPacket, fontName) == 8, header_font_name);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvHeaderFooterPacket, fontPoint) == 40, header_font_point);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvHeaderFooterPacket, datePosition) == 44, header_date_position);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvHeaderFooterPacket, dateForm) == 48, header_date_form);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvHeaderFooterPacket, pagePosition) == 52, header_page_position);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvHeaderFooterPacket, pageForm) == 56, header_page_form);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvHeaderFooterPacket, stringPosition) == 60, header_string_position);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvHeaderFooterPacket, stringForm) == 64, header_string_form);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvHeaderFooterPacket, text) == 68, header_text);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvHeaderFooterPacket, order) == 104, header_order);

/* Status 50: the command status; the sub-command chooses the fields in use. Sub-command 0 reads
 * the driver's and the core's version; 246 the user code (digits, at most 8); 247 copies the
 * stored stamp numbered by value; 248 answers in extra the size of the punch-hole option names
 * (value 0; no other value is offered); 249 to 253 read settings; 254 the job binder value; 256
 * the track id (at most 20 characters). */
typedef struct GRYNDrvCommandPacket {
    uint32_t version;
    uint32_t command;
    union {
        char driverVersion[32]; /* sub-command 0 */
        struct {
            uint8_t reserved1[16];
            uint32_t value;
            uint32_t extra;
            uint8_t reserved2[8];
        } words;
    } u;
    char text[260];
} GRYNDrvCommandPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvCommandPacket) == 300, command_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvCommandPacket, command) == 4, command_command);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvCommandPacket, u.driverVersion) == 8, command_driver_version);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvCommandPacket, u.words.value) == 24, command_value);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvCommandPacket, u.words.extra) == 28, command_extra);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvCommandPacket, text) == 40, command_text);

/* Status 51: folding, the fold type and the folding switch (0 turns folding off). */
typedef struct GRYNDrvFoldPacket {
    uint32_t version;
    uint32_t foldType;
    uint8_t reserved[20];
    uint32_t switchOn;
} GRYNDrvFoldPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvFoldPacket) == 32, fold_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvFoldPacket, foldType) == 4, fold_type);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvFoldPacket, switchOn) == 28, fold_switch);

/* ---- Status packets 55 to 67 ---- */

/* Statuses 57 (vdmPreviewPrint), 61 (load sharing), 62 (index rotation: 0 off, 1 rotation, 2
   rotation with shift printing) and 66 (the media type of every cover and insert) take a value
   packet: the value at offset 4 (32 bytes). */

/* Status 55: the security pattern (copy guard and text pattern). */
#define GRYNDRV_PATTERN_OFF 0
#define GRYNDRV_PATTERN_GUARD 1
#define GRYNDRV_PATTERN_TEXT 2
#define GRYNDRV_PATTERN_GUARD_AND_TEXT 3
#define GRYNDRV_PATTERN_REPEAT 64      /* position: repeated over the page */
#define GRYNDRV_PATTERN_OUTLINE 3      /* outline: outlined letters */
#define GRYNDRV_PATTERN_WHITE_BACK 255 /* outline: white background */
typedef struct GRYNDrvPatternPacket {
    uint32_t version;
    uint32_t mode;          /* GRYNDRV_PATTERN_... */
    uint32_t colour;        /* vdmCopyProtectColor (text only) */
    uint32_t density;       /* vdmCopyProtectDensity (text only) */
    uint32_t mask;          /* vdmCopyProtectTileMask; 0 = no mask pattern (text only) */
    uint32_t switchPattern; /* 0 or 1 (text only) */
    char text[65];          /* at most 64 characters, NUL-terminated */
    char fontName[35];      /* an installed font, NUL-terminated */
    uint32_t fontPoint;
    uint32_t fontStyle;
    uint32_t angle;     /* for the repeated pattern and position 0 */
    uint32_t position;  /* vdmCopyProtectPosi, or GRYNDRV_PATTERN_REPEAT */
    uint32_t linePitch; /* repeated pattern only */
    uint32_t reverse;   /* 0 or 1, repeated pattern only */
    uint32_t outline;   /* 0, GRYNDRV_PATTERN_OUTLINE or GRYNDRV_PATTERN_WHITE_BACK */
    uint8_t reserved[20];
} GRYNDrvPatternPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvPatternPacket) == 172, pattern_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPatternPacket, mode) == 4, pattern_mode);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPatternPacket, colour) == 8, pattern_colour);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPatternPacket, density) == 12, pattern_density);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPatternPacket, mask) == 16, pattern_mask);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPatternPacket, switchPattern) == 20, pattern_switch);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPatternPacket, text) == 24, pattern_text);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPatternPacket, fontName) == 89, pattern_font_name);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPatternPacket, fontPoint) == 124, pattern_font_point);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPatternPacket, fontStyle) == 128, pattern_font_style);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPatternPacket, angle) == 132, pattern_angle);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPatternPacket, position) == 136, pattern_position);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPatternPacket, linePitch) == 140, pattern_line_pitch);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPatternPacket, reverse) == 144, pattern_reverse);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPatternPacket, outline) == 148, pattern_outline);

/* Status 56: presets (packet version 2, interface version 11 or later). */
typedef struct GRYNDrvPresetPacket {
    uint32_t version;
    uint8_t reserved1[260];
    char name[37];    /* get: the preset's name */
    char comment[513]; /* get: its comment, line breaks as CR LF */
    uint8_t reserved2[2];
    int32_t number; /* counted from 1; get: 0 = the current preset (interface version 14 or later) */
    uint8_t reserved3[4];
} GRYNDrvPresetPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvPresetPacket) == 824, preset_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPresetPacket, name) == 264, preset_name);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPresetPacket, comment) == 301, preset_comment);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvPresetPacket, number) == 816, preset_number);

/* Status 58: the manual tray's orientation. */
typedef struct GRYNDrvManualTrayPacket {
    uint32_t version;
    uint32_t switchOn;    /* vdmExtOutput2OrientationManualTray; 0 turns it off */
    uint32_t orientation; /* vdmOrientationManualTray */
    uint8_t reserved[20];
} GRYNDrvManualTrayPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvManualTrayPacket) == 32, manual_tray_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvManualTrayPacket, switchOn) == 4, manual_tray_switch);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvManualTrayPacket, orientation) == 8, manual_tray_orientation);

/* The authentication modes of statuses 59 and 60. */
#define GRYNDRV_AUTHENTICATION_OFF 0
#define GRYNDRV_AUTHENTICATION_ON 1
#define GRYNDRV_AUTHENTICATION_SECURE 2

/* Status 59: the user's name and password. A get reports the mode only: it never hands the
   password (or the name) back. */
typedef struct GRYNDrvAuthenticationPacket {
    uint32_t version;
    uint32_t mode;      /* get: GRYNDRV_AUTHENTICATION_... */
    char userName[257]; /* set: NUL-terminated */
    char password[259]; /* set: NUL-terminated, may be empty */
} GRYNDrvAuthenticationPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvAuthenticationPacket) == 524, authentication_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAuthenticationPacket, mode) == 4, authentication_mode);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAuthenticationPacket, userName) == 8, authentication_user);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvAuthenticationPacket, password) == 265, authentication_password);

/* Status 60: the authentication mode and network key (an administrator's set). A get reports the
   mode only: it never hands the key back. */
typedef struct GRYNDrvNetworkKeyPacket {
    uint32_t version;
    uint32_t mode;        /* GRYNDRV_AUTHENTICATION_... */
    char networkKey[33];  /* set, secure mode: at most 32 printable ASCII characters */
    uint8_t reserved[3];
} GRYNDrvNetworkKeyPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvNetworkKeyPacket) == 44, network_key_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvNetworkKeyPacket, mode) == 4, network_key_mode);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvNetworkKeyPacket, networkKey) == 8, network_key_text);

/* Status 63 (get only): what the settings hold for one input tray. */
typedef struct GRYNDrvTrayInfoPacket {
    uint32_t version;
    uint32_t tray; /* input: a tray (dmDefaultSource) that the input-tray capability lists */
    uint32_t paper;
    uint32_t orientation;
    uint32_t media;
    uint32_t lock;
    uint32_t limits1[4]; /* the size limits of type 1, in the display unit */
    uint32_t limits2[4]; /* those of the other type */
} GRYNDrvTrayInfoPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvTrayInfoPacket) == 56, tray_info_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvTrayInfoPacket, tray) == 4, tray_info_tray);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvTrayInfoPacket, paper) == 8, tray_info_paper);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvTrayInfoPacket, orientation) == 12, tray_info_orientation);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvTrayInfoPacket, media) == 16, tray_info_media);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvTrayInfoPacket, lock) == 20, tray_info_lock);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvTrayInfoPacket, limits1) == 24, tray_info_limits1);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvTrayInfoPacket, limits2) == 40, tray_info_limits2);

/* Statuses 64 (back cover: modes 1 to 3, mode 3 with duplex) and 65 (reverse cover: modes 1 and
   2); mode 0 turns the cover off. */
typedef struct GRYNDrvBackCoverPacket {
    uint32_t version;
    uint32_t mode;
    uint32_t tray;
    uint32_t outside; /* vdmExtOutput2ReverseCoverOutside, where the model offers it */
    uint8_t reserved[16];
} GRYNDrvBackCoverPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvBackCoverPacket) == 32, back_cover_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvBackCoverPacket, mode) == 4, back_cover_mode);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvBackCoverPacket, tray) == 8, back_cover_tray);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvBackCoverPacket, outside) == 12, back_cover_outside);

/* Status 67: chapters. Version 1 (36 bytes, interface version 13); version 2 adds endPage (40 bytes,
   interface version 15, with kind 3). */
#define GRYNDRV_CHAPTER_SWITCH 0
#define GRYNDRV_CHAPTER_ADD 1
#define GRYNDRV_CHAPTER_REMOVE 2
#define GRYNDRV_CHAPTER_REMOVE_ALL 3
typedef struct GRYNDrvChapterPacket {
    uint32_t version;
    uint32_t on;        /* vdmFuncSelectChapter: 0 or 1 */
    uint32_t operation; /* set: GRYNDRV_CHAPTER_... */
    uint32_t count;     /* get: the number of chapters */
    uint32_t index;     /* counted from 1: the chapter to remove (set) or read (get; 0 = none) */
    uint32_t page;      /* start page, 1 to 30000 */
    uint32_t kind;      /* 0 tray, 1 sheet, 3 page range */
    uint32_t tray;      /* kinds 0 and 3 */
    uint32_t print;     /* 0, 1 or 2 (2 needs duplex), kind 0 */
    uint32_t endPage;   /* version 2: 1 to 30000, not below page (kind 3) */
} GRYNDrvChapterPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvChapterPacket) == 40, chapter_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvChapterPacket, on) == 4, chapter_on);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvChapterPacket, operation) == 8, chapter_operation);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvChapterPacket, count) == 12, chapter_count);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvChapterPacket, index) == 16, chapter_index);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvChapterPacket, page) == 20, chapter_page);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvChapterPacket, kind) == 24, chapter_kind);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvChapterPacket, tray) == 28, chapter_tray);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvChapterPacket, print) == 32, chapter_print);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvChapterPacket, endPage) == 36, chapter_end_page);

/* ---- Status packets 68 to 79 and 257 to 269 ---- */

/* Statuses 69, 72 to 78, 257, 263, 265, 266 and 268 take the value packet (GRYNDrvValuePacket).
 * Statuses 68 to 71 belong to the margin function: a set is refused while the model has no margin
 * function or hides it, and a set that writes a value turns the function on. */

/* Status 68: the edge mark. A switch of 0 only turns the mark off; otherwise the position is set
 * and the margin function turned on. */
typedef struct GRYNDrvEdgeMarkPacket {
    uint32_t version;
    uint32_t position; /* vdmCornerPosi */
    uint8_t reserved[20];
    uint32_t edgeMarkOn; /* vdmFunc2SelectEdgeCorner */
} GRYNDrvEdgeMarkPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvEdgeMarkPacket) == 32, edge_mark_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvEdgeMarkPacket, position) == 4, edge_mark_position);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvEdgeMarkPacket, edgeMarkOn) == 28, edge_mark_on);

/* Statuses 70 (crop marks: vdmFuncSelectCrops, and vdmFuncSelectCropsFirst when the first is 1) and
 * 71 (creep margins inside and outside in 0.1 mm, kept as even counts of 1200-dpi dots; a get
 * reports 0 and 0 while the margin function is off). Both from interface version 15. */
typedef struct GRYNDrvMarginPairPacket {
    uint32_t version;
    uint32_t first;
    uint32_t second;
    uint8_t reserved[20];
} GRYNDrvMarginPairPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvMarginPairPacket) == 32, margin_pair_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvMarginPairPacket, first) == 4, margin_pair_first);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvMarginPairPacket, second) == 8, margin_pair_second);

/* Status 79: folding. */
#define GRYNDRV_FOLDING_OFF 255
#define GRYNDRV_FOLDING_PUNCH 0x1
#define GRYNDRV_FOLDING_CORNER 0x2
typedef struct GRYNDrvFoldingPacket {
    uint32_t version;
    uint32_t foldType; /* vdmFoldingType; GRYNDRV_FOLDING_OFF turns folding off (the rest unread) */
    uint32_t variant;  /* type 5: vdmFoldingLongFanType, 6: vdmFoldingCustomType, 7: vdmFoldingProgramType */
    uint32_t options;  /* GRYNDRV_FOLDING_PUNCH, GRYNDRV_FOLDING_CORNER */
    uint8_t reserved[16];
} GRYNDrvFoldingPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvFoldingPacket) == 32, folding_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvFoldingPacket, foldType) == 4, folding_type);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvFoldingPacket, variant) == 8, folding_variant);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvFoldingPacket, options) == 12, folding_options);

/* Status 262: the print macros and the user print macro (a quality set: its number + 32; 160 keeps
 * the current quality data as quality set 128). */
typedef struct GRYNDrvMacroPacket {
    uint32_t version;
    uint32_t printMacro;   /* vdmPrintMacro */
    uint32_t balanceMacro; /* vdmBalanceMacro */
    uint32_t userMacro;    /* vdmUserPrintMacro */
    uint8_t reserved[12];
    uint32_t useUserMacro; /* vdmUseUserMacro */
} GRYNDrvMacroPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvMacroPacket) == 32, macro_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvMacroPacket, printMacro) == 4, macro_print);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvMacroPacket, balanceMacro) == 8, macro_balance);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvMacroPacket, userMacro) == 12, macro_user);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvMacroPacket, useUserMacro) == 28, macro_use_user);

/* Status 264: toner saving. A switch of 0 only turns it off. */
typedef struct GRYNDrvTonerSavePacket {
    uint32_t version;
    uint32_t level; /* vdmTonerSave */
    uint8_t reserved[20];
    uint32_t switchOn; /* vdmFuncSelectTonerSave */
} GRYNDrvTonerSavePacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvTonerSavePacket) == 32, toner_save_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvTonerSavePacket, level) == 4, toner_save_level);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvTonerSavePacket, switchOn) == 28, toner_save_switch);

/* Statuses 267 (vdmICMIntent, while colour matching is on) and 269 (vdmColorMatchingMode, while
 * colour matching is off; 200 + n is the user's colour profile n). A set writes the value to the
 * setting of the adjusted object while the colour adjust mode is on; a get reports the setting and
 * its alternates for text, lines and images. */
typedef struct GRYNDrvColourMatchPacket {
    uint32_t version;
    uint8_t reserved1[4];
    int16_t value;
    int16_t alternate0;
    int16_t alternate1;
    int16_t alternate2;
    uint8_t reserved2[16];
} GRYNDrvColourMatchPacket;
GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvColourMatchPacket) == 32, colour_match_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvColourMatchPacket, value) == 8, colour_match_value);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvColourMatchPacket, alternate0) == 10, colour_match_alternate0);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvColourMatchPacket, alternate1) == 12, colour_match_alternate1);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvColourMatchPacket, alternate2) == 14, colour_match_alternate2);

#pragma pack(pop)

GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvCallerInfo) == 8, caller_info_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvCallerInfo, reserved) == 0, caller_info_reserved);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvCallerInfo, callerVersion) == 4, caller_info_version);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvStatusPacket, version) == 0, packet_version);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvStatusPacket, fields) == 4, packet_fields);

/* The model's interface version for the printer: 1 to 16; 3 when the model names none; 0 for a
 * null, empty or too long name (at most 255 characters). Versions up to 3 are put in force. */
int32_t GRYNDrvCheckAPIVer(const char* printerName);
/* Agrees on a version: the model's, lowered to the caller's when that is smaller (info may be null:
 * no limit). 1; 0 and nothing changed when value is 0. */
int32_t GRYNDrvInit(uint32_t value, const GRYNDrvCallerInfo* info);
/* A new handle on the printer's settings (the name at most 259 characters), or 0. */
GRYNDRV_HANDLE GRYNDrvEnable(const char* printerName);
/* Closes the handle; a handle that is not open is left alone. Always 1. */
int32_t GRYNDrvDisable(GRYNDRV_HANDLE handle);
/* The devmode of the handle's settings (GRYNDRV_DEVMODE_BYTES) into out when given; its size, or -1. */
int32_t GRYNDrvGetDevmode(GRYNDRV_HANDLE handle, int32_t flags, void* out);
/* GRYNDrvGetDevmode, or with GRYNDRV_DEVMODE_MERGE the caller's devmode merged first (it must carry
 * a known public size, a private part of at most 1016 bytes and the driver's signature); size or -1. */
int32_t GRYNDrvGetDevmodeEx(GRYNDRV_HANDLE handle, int32_t flags, void* out, const void* devmode);
/* A capability record (its layout per id) into buffer when given: the record's answer; for id 0 the
 * length of the supported-status bitmap; 0 for an unsupported id; -1 for a handle that is not open. */
int32_t GRYNDrvGetCaps(GRYNDRV_HANDLE handle, uint32_t id, void* buffer);
/* Sets a status record from the packet; changed (32 or 64 bytes, may be null) receives the other
 * statuses that changed. 0, the driver's packet version (the caller's was newer), or -1. */
int32_t GRYNDrvSetStatus(GRYNDRV_HANDLE handle, uint32_t id, void* packet, uint8_t* changed, int32_t mode);
/* Fills the packet with a status record in the caller's packet version (0: the driver's); the
 * packet size, or -1. A null packet asks the size only. */
int32_t GRYNDrvGetStatus(GRYNDRV_HANDLE handle, uint32_t id, void* packet, uint32_t version);
/* Keeps a copy of the handle's settings; 1, or 0. */
int32_t GRYNDrvSaveQualityData(GRYNDRV_HANDLE handle);
/* Brings the quality settings of the kept copy back; 1, or 0. */
int32_t GRYNDrvRestoreQualityData(GRYNDRV_HANDLE handle);
/* The handle's last-error code; -1 for a handle that is not open or below version 9. */
int32_t GRYNDrvGetLastError(GRYNDRV_HANDLE handle);

/* ---- The Duz interface ---- */

/* Another program works with one printer's settings as PJL "@PJL SET" lines: a client hands a base
 * block (lines "@PJL SET KEY = VALUE" each ending in CR LF, which must set APLPAGESIZE,
 * APLPAGELAYOUT, PAPER and TRAY), changes one key at a time and after each step fetches the lines
 * that the driver's constraints changed. The handle's settings are its own: the printer's stored
 * settings are not changed.
 *
 * Results: GRYNDUZ_OK; GRYNDUZ_MORE_DATA when the buffer is too small, with the size needed in bytes
 * (counting every NUL) in *needed; GRYNDUZ_FAILED (also for a null, freed or unknown handle);
 * GRYNDUZ_BAD_BASE for a missing, empty or incomplete base block. needed may be null. Sizes are
 * signed: a negative size, or a null buffer, counts as too small. No call writes more bytes than
 * the size passed. Strings are 8-bit text in the process's ANSI code page; a list is NUL-terminated
 * strings closed by one more NUL. A handle must not be used by two threads at once. */
typedef struct GRYNDuzObject* GRYNDUZ_HANDLE;

#define GRYNDUZ_OK 0
#define GRYNDUZ_MORE_DATA 1
#define GRYNDUZ_FAILED (-1)
#define GRYNDUZ_BAD_BASE (-2)
/* The ANSI devmode of DuzGetDriverDevmode: the 156-byte public part and the private part. */
#define GRYNDUZ_DEVMODE_BYTES 1172
/* The only flags value DuzGetDriverDevmode takes. */
#define GRYNDUZ_DEVMODE_DEFAULTS 1
/* Watermark kinds of DuzGetWaterMarkList. */
#define GRYNDUZ_WATERMARK_TEXT 0
#define GRYNDUZ_WATERMARK_IMAGE 1

/* The full path of the printer's settings INI (the per-user folder on a terminal server). 0, 1, -1. */
int32_t DuzGetIniFileName(const char* printerName, int32_t size, char* buffer, int32_t* needed);
/* The driver's default devmode in its ANSI form, dmDeviceName holding the first 31 bytes of the name.
 * The size test comes first: 1 with *needed 1172 for a smaller or null buffer; then flags other than
 * 1 give -1. 0, 1, -1. */
int32_t DuzGetDriverDevmode(const char* printerName, int32_t flags, int32_t size, void* buffer, int32_t* needed);
/* A handle on the printer with settings of its own, or null. */
GRYNDUZ_HANDLE DuzGetExclusive(const char* printerName);
/* Frees the handle; null, and a handle already freed, are ignored. */
void DuzFreeExclusive(GRYNDUZ_HANDLE handle);
/* The values of an option key (COLLATE, OUTBIN, TRAY, DUPLEX, STAPLE, PUNCH, PAPER, PUNCHHOLE) that
 * the printer offers, as a list; 0 with *needed 0 for a key without option values. 0, 1, -1. */
int32_t DuzGetPrinterOption(GRYNDUZ_HANDLE handle, const char* key, int32_t size, char* buffer, int32_t* needed);
/* The current value text of a value key (MEMORYSIZE, USERCODE, TRAYPAPER1...); 0 with *needed 0 for
 * another key or a value that does not apply. 0, 1, -1. */
int32_t DuzGetPrinterValue(GRYNDUZ_HANDLE handle, const char* key, int32_t size, char* buffer, int32_t* needed);
/* The lines of the stored stamps of the kind, one string of lines per stamp; an empty list (*needed
 * 0) when there is none. 0, 1, -1. */
int32_t DuzGetWaterMarkList(GRYNDUZ_HANDLE handle, int32_t kind, int32_t size, char* buffer, int32_t* needed);
/* Starts again from the driver's defaults with the base block: 0 nothing changed; 1 the constraints
 * changed lines (the change block's size in *needed); -1 a line that does not parse (no base kept);
 * -2 no block, an empty block or one without the required keys. */
int32_t DuzSetCommandBase(GRYNDUZ_HANDLE handle, const char* block, int32_t* needed);
/* The base block as now in force; *needed 0 and 0 when none is kept. 0, 1, -1. */
int32_t DuzGetCommandBase(GRYNDUZ_HANDLE handle, int32_t size, char* buffer, int32_t* needed);
/* Changes the key of the request's first line: 0 nothing changed (also for a null or empty request,
 * and a key the base did not set); 1 with the change block's size in *needed; -1 a line that does
 * not parse. A pending change block is dropped first. */
int32_t DuzUpdateCommand(GRYNDUZ_HANDLE handle, const char* request, int32_t* needed);
/* Copies the pending change block out and drops it; too small a buffer keeps it. 0, 1, -1. */
int32_t DuzGetCommandChange(GRYNDUZ_HANDLE handle, int32_t size, char* buffer, int32_t* needed);
/* The values a job key may take as a list (a number key: lowest, highest, step); with allowedOnly
 * non-zero only those it would take now without changing another key of the base. 0, 1, -1. */
int32_t DuzGetCommandValue(GRYNDUZ_HANDLE handle, const char* key, int32_t allowedOnly, int32_t size, char* buffer,
                           int32_t* needed);


/* The calls' types, for a program that loads the library by name and finds them by name. */
typedef int32_t (*GRYNDrvCheckAPIVerFn)(const char*);
typedef int32_t (*GRYNDrvInitFn)(uint32_t, const GRYNDrvCallerInfo*);
typedef GRYNDRV_HANDLE (*GRYNDrvEnableFn)(const char*);
typedef int32_t (*GRYNDrvDisableFn)(GRYNDRV_HANDLE);
typedef int32_t (*GRYNDrvGetDevmodeFn)(GRYNDRV_HANDLE, int32_t, void*);
typedef int32_t (*GRYNDrvGetDevmodeExFn)(GRYNDRV_HANDLE, int32_t, void*, const void*);
typedef int32_t (*GRYNDrvGetCapsFn)(GRYNDRV_HANDLE, uint32_t, void*);
typedef int32_t (*GRYNDrvSetStatusFn)(GRYNDRV_HANDLE, uint32_t, void*, uint8_t*, int32_t);
typedef int32_t (*GRYNDrvGetStatusFn)(GRYNDRV_HANDLE, uint32_t, void*, uint32_t);
typedef int32_t (*GRYNDrvQualityDataFn)(GRYNDRV_HANDLE);
typedef int32_t (*GRYNDrvGetLastErrorFn)(GRYNDRV_HANDLE);
typedef int32_t (*DuzGetIniFileNameFn)(const char*, int32_t, char*, int32_t*);
typedef int32_t (*DuzGetDriverDevmodeFn)(const char*, int32_t, int32_t, void*, int32_t*);
typedef GRYNDUZ_HANDLE (*DuzGetExclusiveFn)(const char*);
typedef void (*DuzFreeExclusiveFn)(GRYNDUZ_HANDLE);
typedef int32_t (*DuzGetPrinterOptionFn)(GRYNDUZ_HANDLE, const char*, int32_t, char*, int32_t*);
typedef int32_t (*DuzGetPrinterValueFn)(GRYNDUZ_HANDLE, const char*, int32_t, char*, int32_t*);
typedef int32_t (*DuzGetWaterMarkListFn)(GRYNDUZ_HANDLE, int32_t, int32_t, char*, int32_t*);
typedef int32_t (*DuzSetCommandBaseFn)(GRYNDUZ_HANDLE, const char*, int32_t*);
typedef int32_t (*DuzGetCommandBaseFn)(GRYNDUZ_HANDLE, int32_t, char*, int32_t*);
typedef int32_t (*DuzUpdateCommandFn)(GRYNDUZ_HANDLE, const char*, int32_t*);
typedef int32_t (*DuzGetCommandChangeFn)(GRYNDUZ_HANDLE, int32_t, char*, int32_t*);
typedef int32_t (*DuzGetCommandValueFn)(GRYNDUZ_HANDLE, const char*, int32_t, int32_t, char*, int32_t*);

#ifdef __cplusplus
}
#endif

#endif /* GRYN_GRYNDRV_H */
