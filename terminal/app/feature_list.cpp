// VornTerm's features and the order they are built and installed in.
#include "app/feature_list.h"

#include "config/config_feature.h"
#include "core/settings.h"
#include "factory/factory_feature.h"
#include "inputs/inputs_feature.h"
#include "online/online_feature.h"
#include "transfer/card_feature.h"
#include "transfer/compile_feature.h"
#include "transfer/samba_feature.h"
#include "transfer/transfer_feature.h"

TermFeatureList vorntermFeatures(TermProgram& program) {
    TermContext& ctx = program.ctx;
    TermFeatureList list;
    // The configuration owns the board model the others read.
    auto config = std::make_unique<ConfigFeature>(&ctx);
    ConfigFeature& configuration = *config;
    program.board = config.get();
    list.push_back(std::move(config));
    // The inputs edit the configuration's table.
    list.push_back(std::make_unique<InputsFeature>(
        configuration, loadWiringOptions(wiringOptionsPath(), ctx.texts ? ctx.texts->language : 'e')));
    auto transfer = std::make_unique<TransferFeature>(ctx, configuration);
    TransferFeature& firmware = *transfer;
    list.push_back(std::move(transfer));
    list.push_back(std::make_unique<SambaFeature>());
    list.push_back(std::make_unique<CardFeature>());
    // A build's image goes to the firmware download.
    list.push_back(std::make_unique<CompileFeature>(firmware));
    list.push_back(std::make_unique<OnlineFeature>());
    // The factory test only with the debug setting on.
    if (ctx.settings && debugFlag(*ctx.settings)) list.push_back(std::make_unique<FactoryFeature>(configuration));
    return list;
}
