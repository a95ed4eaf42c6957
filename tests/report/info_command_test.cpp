// "WT情報取得" through the real DLL: the report of the loaded driver, as a script receives it, and what its
// marks promise holds for the packets of the opening that follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin_session.h"

namespace {

using InfoCommandTest = PluginSessionTest;

TEST_F(InfoCommandTest, ReportsTheLoadedDriverAndItsMarksHoldForThePackets) {
    load_profile("interface.id = 試験用ドライバ\n"
                 "interface.devices = 1\n"
                 "interface.cursors = 1\n"
                 "device.0.name = 試験タブレット\n"
                 "device.0.x = 0 44799 2 1\n"
                 "device.0.y = 0 27999 2 1\n"
                 "device.0.pressure = 0 1023 0 0\n"
                 "cursor.0.name = ペン\n"
                 "cursor.0.active = 1\n");
    EXPECT_EQ(command("WT情報取得"), "wintabのDLL:○\r\n"
                                     "ドライバの名称:試験用ドライバ\r\n"
                                     "　サポートしているデバイスの数:1\r\n"
                                     "　サポートしているカーソル(ペンや消しゴムやマウス)の数:1\r\n"
                                     "デバイスの番号:0\r\n"
                                     "　デバイスの名称:試験タブレット\r\n"
                                     "　Ｘ軸の範囲:0-44799\r\n"
                                     "　Ｙ軸の範囲:0-27999\r\n"
                                     "　筆圧の検出:○(1023)\r\n"
                                     "　エアブラシのホイール:－\r\n"
                                     "　ペンの傾きの検出:－\r\n"
                                     "　4D Mouse Rotation:－\r\n"
                                     "　4D Mouse ThumbWheel:－\r\n"
                                     "カーソルの番号:0\r\n"
                                     "　カーソルの名称:ペン\r\n"
                                     "　接続状態:接続\r\n");

    // Pressure "○(1023)": the handler receives it, divided by 1023; every axis without "○" comes empty.
    start_session();
    SimSample sample{};
    sample.cursor = 1;
    sample.x = 300;
    sample.y = 200;
    sample.z = 5;
    sample.pressure = 512;
    sample.tangent = 6;
    sample.azimuth = 7;
    sample.altitude = 8;
    sample.twist = 9;
    const int first = host.eval_count();
    ASSERT_NE(sim.inject(&sample), 0);
    pump_messages();
    EXPECT_EQ(evaluated_since(first),
              std::vector<std::string>{R"(OnPen(1,0,300,200,"",0.50049,"","","","","","",""))"});
}

} // namespace
