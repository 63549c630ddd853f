/*
 * Tests drive a simulated Board through boardReceive and read back its output chunks, checking
 * each model's loader banner, speed change, per-block answers, the way out of the loader and the
 * resulting flash image. Each test first calls initBoard, then enters the loader with "dl", then
 * sends blocks in address order. The address-echo helper drains the header's answer before sending
 * the block, so the two answer bytes can be checked apart. Images come from a seeded generator, so
 * a failing run repeats byte for byte.
 */
#include "board.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace vorn::boardsim {
namespace {

using testing::chunks;

std::string randomImage(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string image(size, '\0');
    // Each 32-bit draw is cut to its low 8 bits; the fixed seed gives the same image every run.
    for (char& c : image) c = static_cast<char>(rng());
    return image;
}

// Enters the loader with "dl" and returns the chunks the board answered.
std::vector<OutChunk> enter(Board& board) {
    boardReceive(board, "dl\n");
    return chunks(board);
}

// Sends one block with the address-echo protocol; returns the two answer bytes.
std::string sendHexBlock(Board& board, std::uint32_t address, std::string_view block) {
    // Address 0x1F00 gives ':' 0x00 0x1F; only bits 0 to 15 of the address are sent.
    std::string header{':', static_cast<char>(address & 0xFF), static_cast<char>(address >> 8)};
    boardReceive(board, header);
    // Draining here collects the echoed high byte before the block goes in, so it lands first in
    // the answer.
    std::string answer = boardDrain(board);
    boardReceive(board, block);
    OutChunk c;
    // Only Data chunks are kept, so Baud or LoaderLeft chunks after the last block leave the
    // answer at two bytes.
    while (boardNextChunk(board, SIZE_MAX, c))
        if (c.kind == OutChunk::Kind::Data) answer += c.data;
    return answer;
}

TEST(BootLoader, ModelEHexImageThroughTheAddressEchoProtocol) {
    Board board;
    BoardOptions o;
    o.model = Model::E;
    initBoard(board, o);
    std::vector<OutChunk> entered = enter(board);
    // The banner chunk first, then the switch to 115200.
    ASSERT_EQ(entered.size(), 2u);
    EXPECT_EQ(entered[0].data, "Download E\r\n");  // the banner goes out at the old speed
    EXPECT_EQ(entered[1].kind, OutChunk::Kind::Baud);
    EXPECT_EQ(entered[1].value, 115200);

    // 248 blocks of 128 bytes, 31744 bytes; the block at 247 × 128 is the one after which the
    // loader is expected to leave.
    std::string image = randomImage(128 * 248, 7);
    for (std::uint32_t k = 0; k < 248; ++k) {
        std::uint32_t a = k * 128;
        std::string block = image.substr(a, 128);
        std::string answer = sendHexBlock(board, a, block);
        ASSERT_EQ(answer.size(), 2u) << "block " << k;
        // The echo is the address's high byte: block 10 at 1280 answers 5.
        EXPECT_EQ(static_cast<unsigned char>(answer[0]), (a >> 8) & 0xFF);
        EXPECT_EQ(answer[1], block[0]);
    }
    EXPECT_FALSE(board.inLoader);  // the last page starts the application
    EXPECT_EQ(flashImage(board), image);
    EXPECT_EQ(board.baud, 9600);
}

TEST(BootLoader, LeavingTheLoaderRestoresTheSpeedAfterTheLastAnswer) {
    Board board;
    BoardOptions o;
    o.model = Model::F;
    initBoard(board, o);
    enter(board);
    std::string image = randomImage(256 * 248, 3);
    // Blocks 0 to 246 go through the helper; block 247 is sent by hand so its chunks can be
    // checked in order.
    for (std::uint32_t k = 0; k + 1 < 248; ++k) sendHexBlock(board, k * 256, image.substr(k * 256, 256));
    std::uint32_t last = 247 * 256;
    // last is 63232, 0xF700: low byte 0x00, high byte 0xF7.
    boardReceive(board, std::string{':', static_cast<char>(last & 0xFF), static_cast<char>(last >> 8)});
    boardReceive(board, image.substr(last));
    std::vector<OutChunk> c = chunks(board);
    // The order is the answer data, then LoaderLeft, then Baud, so the speed changes only after
    // the last answer went out.
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].data, std::string({static_cast<char>(last >> 8), image[last]}));
    EXPECT_EQ(c[1].kind, OutChunk::Kind::LoaderLeft);
    EXPECT_EQ(c[2].kind, OutChunk::Kind::Baud);
    EXPECT_EQ(c[2].value, 9600);
    EXPECT_EQ(flashImage(board), image);
}

// Model E with the slow loader keeps 9600 and the short banner; the other model E case switches to
// 115200.
TEST(BootLoader, BannersAndSpeedsOfTheModels) {
    struct Case {
        Model model;
        bool slow;
        const char* banner;
        int baud;
    } cases[] = {{Model::Two, false, "download", 9600},
                 {Model::E, true, "Download", 9600},
                 {Model::E, false, "Download E", 115200},
                 {Model::F, false, "Download F", 115200},
                 {Model::S, false, "Download S7", 115200}};
    for (const Case& c : cases) {
        Board board;
        BoardOptions o;
        o.model = c.model;
        o.slowLoader = c.slow;
        initBoard(board, o);
        boardReceive(board, "dl\n");
        std::vector<OutChunk> out = chunks(board);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0].data, std::string(c.banner) + "\r\n");
        EXPECT_EQ(board.baud, c.baud) << c.banner;
    }
}

TEST(BootLoader, ModelSBinaryBlocksAndGo) {
    Board board;
    BoardOptions o;
    o.answerVer = true;
    initBoard(board, o);
    enter(board);
    std::string image = randomImage(256 * 10, 11);
    // The PC sends ':' and the block in one write; data holding ':' and LF must not confuse it.
    image[5] = ':';
    image[6] = '\n';
    for (int k = 0; k < 10; ++k) {
        // Each block is ':' and 256 bytes in one write, answered by exactly one byte.
        boardReceive(board, ":" + image.substr(k * 256, 256));
        EXPECT_EQ(boardDrain(board).size(), 1u) << "one acknowledgement byte for block " << k;
    }
    boardReceive(board, "go\n");
    std::vector<OutChunk> c = chunks(board);
    ASSERT_EQ(c.size(), 2u);  // same speed: no Baud chunk
    EXPECT_EQ(c[0].kind, OutChunk::Kind::LoaderLeft);
    // With answerVer set, the board sends its version line after leaving, the same line "ver" gets
    // afterwards.
    EXPECT_EQ(c[1].data, "VornLog S v1404\r\n");
    EXPECT_EQ(flashImage(board), image);
    EXPECT_FALSE(board.inLoader);
    EXPECT_EQ(testing::ask(board, "ver\n"), std::vector<std::string>{"VornLog S v1404"});
}

TEST(BootLoader, StopsAcknowledgingAfterBlockN) {
    // The same limit is checked on the block protocol (model S) and the address-echo protocol
    // (model F).
    for (bool binary : {true, false}) {
        Board board;
        BoardOptions o;
        o.model = binary ? Model::S : Model::F;
        // With 10, blocks 0 to 9 are answered and blocks 10 and 11 get no answer bytes at all.
        o.ackStopAfter = 10;
        initBoard(board, o);
        enter(board);
        std::string block(256, 'x');
        for (std::uint32_t k = 0; k < 12; ++k) {
            std::string answer;
            if (binary) {
                boardReceive(board, ":" + block);
                answer = boardDrain(board);
            } else {
                answer = sendHexBlock(board, k * 256, block);
            }
            EXPECT_EQ(answer.empty(), k >= 10) << (binary ? "binary" : "hex") << " block " << k;
        }
    }
}

}  // namespace
}  // namespace vorn::boardsim
