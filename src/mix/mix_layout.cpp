// SPDX-License-Identifier: GPL-3.0-or-later
#include "mix/mix_layout.h"

#include "base/byte_order.h"

// Works out a MIX file's sizes, then fills caller-supplied buffers with its header and index
// entries, with no I/O and no state kept between calls. The layout comes first: the header's block
// counts and the index's closing entries are taken from it. The entry count must be final before
// the header is measured, as a MIX_PAD entry lengthens the index. One frame with 3000 data bytes
// gives 1096 bytes of padding, 2 data blocks, 5 entries and a 72-byte header and index.
MixLayout mix_layout_for(uint32_t total_frames, uint32_t total_data)
{
    MixLayout layout;
    layout.total_data = total_data;
    layout.index_count = 3 * total_frames + 1;  // and MIX_END
    layout.data_pad = static_cast<uint16_t>(mix_pad_to_block(layout.total_data));
    layout.data_blocks = mix_blocks_for(layout.total_data);
    if (layout.data_pad != 0) {
        ++layout.index_count;  // MIX_PAD
    }
    uint32_t header_bytes = MIX_HEADER_SIZE + MIX_ENTRY_SIZE * layout.index_count;
    layout.header_pad = static_cast<uint16_t>(mix_pad_to_block(header_bytes));
    layout.header_blocks = mix_blocks_for(header_bytes);
    return layout;
}

uint32_t mix_header_area_for(uint32_t total_frames)
{
    // Any data size of a whole number of blocks, and one that is not.
    MixLayout without_pad = mix_layout_for(total_frames, 0);
    // With 166 frames, 499 entries end exactly at byte 2048, while MIX_PAD makes it 2052 and two
    // blocks, so the answer is 0.
    MixLayout with_pad = mix_layout_for(total_frames, 1);
    if (without_pad.header_blocks != with_pad.header_blocks) {
        return 0;
    }
    return with_pad.header_blocks * MIX_BLOCK_SIZE;
}

void mix_build_header(uint8_t* header, const char* filename, uint8_t rainbow_blocks, uint8_t fps, uint8_t sound_mode,
                      const MixLayout* layout)
{
    // Clearing everything first leaves the reserved bytes and the rest of a short name zero; a
    // name of 32 characters has no terminator.
    for (int i = 0; i < MIX_HEADER_SIZE; ++i) {
        header[i] = 0;
    }
    header[MIX_MAGIC_OFFSET] = 'M';
    header[MIX_MAGIC_OFFSET + 1] = 'I';
    header[MIX_MAGIC_OFFSET + 2] = 'X';
    for (int i = 0; i < MIX_NAME_SIZE && filename[i] != '\0'; ++i) {
        header[MIX_NAME_OFFSET + i] = static_cast<uint8_t>(filename[i]);
    }
    header[MIX_RAINBOW_OFFSET] = rainbow_blocks;
    header[MIX_FPS_OFFSET] = fps;
    header[MIX_SOUND_OFFSET] = mix_sound_mode_byte(sound_mode);
    put_le32(header + MIX_HEADER_BLOCKS_OFFSET, layout->header_blocks);
    put_le32(header + MIX_DATA_BLOCKS_OFFSET, layout->data_blocks);
}

void mix_put_entry(uint8_t* entry, uint32_t size, MixKind kind)
{
    // The size field is 16 bits wide, so a size must not exceed 65,535.
    put_le16(entry, static_cast<uint16_t>(size));
    put_le16(entry + 2, kind);
}

uint32_t mix_index_end(uint8_t* entries, const MixLayout* layout)
{
    uint32_t count = 0;
    if (layout->data_pad != 0) {
        mix_put_entry(entries, layout->data_pad, MIX_PAD);
        ++count;
    }
    mix_put_entry(entries + count * MIX_ENTRY_SIZE, 0, MIX_END);
    return count + 1;
}

void mix_frame_entries(uint8_t* entries, uint16_t v, uint16_t a, bool stereo)
{
    uint32_t channel1 = stereo ? a / 2u : a;
    uint32_t channel2 = stereo ? a / 2u : 0;
    mix_put_entry(entries, v, MIX_VIDEO);
    // A silent channel still gets an entry, which keeps every frame at the three that
    // mix_layout_for counts.
    mix_put_entry(entries + MIX_ENTRY_SIZE, channel1, channel1 != 0 ? MIX_AUDIO_1 : MIX_NO_AUDIO_1);
    mix_put_entry(entries + 2 * MIX_ENTRY_SIZE, channel2, channel2 != 0 ? MIX_AUDIO_2 : MIX_NO_AUDIO_2);
}
