<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>CommandLine</name>
    <message>
        <source>（ホームフォルダーがわからないため、ありません）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>使い方: hoshiwatari [--help | --version]
ホシワタリは、ろうの翼のミルテオをマウスのクリックで羽ばたかせ、星まで飛ばすゲームです。
  --help     この説明を表示して終わります
  --version  バージョンを表示して終わります
Qt のオプション（-platform、-display など）も使えます。
ランキングのファイル: %1
くわしくはマニュアルの hoshiwatari(6) を見てください（man 6 hoshiwatari）。
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
MIT ライセンスのフリーソフトウェアです。Copyright (c) 2026 ホシワタリ開発チーム
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hoshiwatari: 「%1」という指定は使えません（使い方は hoshiwatari --help）。
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hoshiwatari: ディスプレイを開くことができません（%1）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hoshiwatari: ディスプレイ「%1」を開くことができません（%2）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DISPLAY が設定されていません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>名前の形が正しくありません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>その画面がありません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X サーバーに接続できません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X サーバーとのやり取りに失敗しました</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Errors</name>
    <message>
        <source>メモリが足りなくなりました。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>思いがけないエラーが起きました。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>

ゲームを終了します。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ファイルがありません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>書き込みが許されていません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>同じ名前のフォルダーがあります</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ディスクがいっぱいです</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>使えるディスクの量を超えました</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>読み取り専用の場所です</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>途中のフォルダーがフォルダーではありません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>リンクがたどれません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>名前が長すぎます</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ディスクの読み書きに失敗しました</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ファイルが大きすぎます</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>途中から読み書きできないファイルです</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>その装置がありません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ほかのプログラムが使っています</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>開いているファイルが多すぎます</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>メモリが足りません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>いまは使えません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ネットワーク上のファイルが見えなくなりました</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>この種類のファイルには使えません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>システムのエラー %1 です</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>パイプです</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ソケットです</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>装置です</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数値が範囲を超えました（%1）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>絵のファイル「%1」の大きさが異常です（%2 × %3）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ファイルを読めません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>知らない形式の絵です</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>絵のデータが壊れています</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>絵として読めません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>絵のファイル「%1」が見つかりません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>絵のファイル「%1」はファイルではありません（フォルダーです）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>絵のファイル「%1」は普通のファイルではありません（%2）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>読むことが許されていません</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>絵のファイル「%1」を開けません（%2）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>絵のファイル「%1」が途中で切れています（%2 バイトのうち %3 バイト）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>絵のファイル「%1」を読み込めません（%2）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>スコアファイル「%1」を%2できません（%3）。%4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>スコアファイル「%1」は普通のファイルではありません（%2）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>開くことが</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>読むことが</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ファイルの中身を確かめることもできません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ファイルの中身は書く前のままです。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ファイルの中身は新しいランキングです。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ファイルの中身は途中まで書き換わっています。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>書くことが</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ファイルの中身は新しいランキングですが、ディスクに届いたかどうか分かりません。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>スコアファイル「%1」を開くことができません（%2）。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ホームフォルダーがわかりません</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Flight</name>
    <message>
        <source>つ、翼が溶ける</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>マウスクリックでミルテオが羽ばたきます。<byte value="xd"/>
飛びすぎると羽が溶けて<byte value="xd"/>
ミルテオノ飛行ダウン率が上がります。<byte value="xd"/>
下がりすぎると死にます。<byte value="xd"/>
オプションの無限メニュウで<byte value="xd"/>
何処までも飛んでいくことが出来ます。<byte value="xd"/>
（コンピューターの限界まで）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ホシワタリver1.01<byte value="xd"/>
by ホシワタリ開発チーム</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>メニュウ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>遊び方</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>バージョン</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>オプション</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ＢＧＭ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>無限モード</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>背景効果</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>初期化スタート</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ランキング</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Pictures</name>
    <message>
        <source>タイトル「ホシワタリ」。夜のふるさとの丘から、翼の青年が遠くの星へ飛び立つ絵</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>夜の丘に立つ小さな青年が、空に光る星へ手をのばしている絵</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ろうの翼の青年が、町の明かりのともるふるさとをはなれ、星をめざして宇宙へのぼっていく絵</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>荒れはてた砂漠の星に、翼を落とした青年がうなだれて立つ絵。遠くに青いふるさとの星</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>砂漠の星のふちに座った青年が、遠くできらきら光るあこがれの星を見つめる絵</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Ranking</name>
    <message>
        <source>%1位を取りました。<byte value="xd"/>
なんて長い距離でしょう、<byte value="xd"/>
名前を入れてね！（半角10文字）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1位</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1・・・%2(%3)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Screen</name>
    <message>
        <source>ミルテオ</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Story</name>
    <message>
        <source><byte value="xd"/>
あるところに<byte value="xd"/>
とおいい&#x3000;よるのほしぞらに<byte value="xd"/>
あこがれをもった&#x3000;せいねんが&#x3000;いました。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source><byte value="xd"/>
そこで<byte value="xd"/>
せいねんは&#x3000;ろうではねをつくり&#x3000;<byte value="xd"/>
うちゅうへと&#x3000;とびだったのです。</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source><byte value="xd"/>
ほしにおりたつと<byte value="xd"/>
そこは<byte value="xd"/>
あれはてた&#x3000;さばくの&#x3000;ちでした</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source><byte value="xd"/>
せいねんの&#x3000;あこがれた<byte value="xd"/>
きらきらひかる&#x3000;あのほしは<byte value="xd"/>
とおいいところでしか<byte value="xd"/>
みられないものだったのです</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>翼がなくなった<byte value="xd"/>
「もう・・・飛べない」</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>望みも達せられぬまま<byte value="xd"/>
死んでしまった青年の魂は<byte value="xd"/>
永久に宇宙を彷徨うのです。</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>ホシワタリ</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
